#pragma once
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

// A directional light: it shines along its object's forward axis (+z turned by the object's
// rotation) with its colour times its intensity, the same everywhere. The 3-D view adds the
// light of every live Light to the ambient light (RenderSettings).
class Light : public Component {
public:
    ~Light() override;

    static void RegisterKind();

    const Color& color() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    float intensity() const { return m_intensity; }
    // Throws std::invalid_argument for a negative or non-finite intensity.
    void SetIntensity(float intensity);

    // The way the light travels, a unit vector in the world.
    glm::vec3 direction() const;

    // The lights that are active and enabled, in the order they became so.
    static const std::vector<Light*>& Live();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Color m_color = Color::White();
    float m_intensity = 1.0f;
};

// The light that reaches every surface from all around, whatever the lights.
class RenderSettings {
public:
    static const Color& ambientLight() { return Ambient(); }
    static void SetAmbientLight(const Color& color) { Ambient() = color; }
    static constexpr Color kDefaultAmbient{0.2f, 0.2f, 0.2f, 1.0f};

private:
    static Color& Ambient();
};

}  // namespace engine

#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

// A view onto the scene. The drawing clears the screen with the main camera's background
// colour; camera canvases draw through their worldCamera.
class Camera : public Component {
public:
    bool orthographic() const { return m_orthographic; }
    void SetOrthographic(bool on) { m_orthographic = on; }
    // Half the view's height, in world units.
    float orthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size) { m_orthographicSize = size; }
    const Color& backgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const Color& c) { m_backgroundColor = c; }
    // Cameras draw in rising depth.
    int depth() const { return m_depth; }
    void SetDepth(int d) { m_depth = d; }

    // The first active and enabled camera tagged "MainCamera", else the first active and
    // enabled camera, in hierarchy order; null when there is none.
    static Camera* main();

private:
    bool m_orthographic = true;
    float m_orthographicSize = 5.0f;
    Color m_backgroundColor = Color::Black();
    int m_depth = 0;
};

}  // namespace engine

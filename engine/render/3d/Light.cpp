#include "engine/render/3d/Light.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

// Registered when the program starts, so documents find the kind by name.
[[maybe_unused]] const bool g_registered = (Light::RegisterKind(), true);

std::vector<Light*>& LiveList() {
    static std::vector<Light*> live;
    return live;
}

}  // namespace

void Light::RegisterKind() {
    TypeRegistry::Instance()
        .Register<Light>("Light")
        .Property("color", &Light::color, &Light::SetColor)
        .Property("intensity", &Light::intensity, &Light::SetIntensity);
}

Light::~Light() {
    // Normally OnDisable has left the list; an engine torn down without its lifecycle has not.
    OnDisable();
}

void Light::SetIntensity(float intensity) {
    if (!std::isfinite(intensity) || intensity < 0.0f)
        throw std::invalid_argument("Light intensity must be a finite number of 0 or more, not " + std::to_string(intensity));
    m_intensity = intensity;
}

glm::vec3 Light::direction() const { return glm::normalize(transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f)); }

const std::vector<Light*>& Light::Live() { return LiveList(); }

void Light::OnEnable() { LiveList().push_back(this); }

void Light::OnDisable() {
    auto& live = LiveList();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Color& RenderSettings::Ambient() {
    static Color ambient = kDefaultAmbient;
    return ambient;
}

}  // namespace engine

#include "game/worldsample/WorldMarker.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/view/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

void WorldMarker::Place(engine::GameObject& ui, const glm::vec3& world) {
    // The world has one camera, which Camera::main finds without a walk over the maze.
    const engine::Camera* camera = engine::Camera::main();
    auto* rect = ui.GetComponent<engine::RectTransform>();
    auto* canvas = ui.GetComponentInParent<engine::Canvas>();
    const int width = engine::Platform::screenWidth(), height = engine::Platform::screenHeight();
    if (!camera || !rect || !canvas || width <= 0 || height <= 0) return;
    const glm::vec3 screen = camera->WorldToScreenPoint(world, width, height);
    rect->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    if (screen.z <= camera->nearClipPlane()) {
        rect->SetAnchoredPosition(glm::vec2(-1e5f));  // off the screen, and still following
        return;
    }
    // Pixels from the top left become canvas units from the lower left.
    const float scale = canvas->rootCanvas()->scaleFactor();
    rect->SetAnchoredPosition(glm::vec2(screen.x, static_cast<float>(height) - screen.y) / scale);
}

void WorldMarker::LateUpdate() {
    if (const engine::GameObject* followed = target.get())
        Place(gameObject(), followed->transform().position() + glm::vec3(0.0f, height, 0.0f));
}

void WorldMarker::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<WorldMarker>("WorldMarker")
        .Field("target", &WorldMarker::target)
        .Field("height", &WorldMarker::height);
}

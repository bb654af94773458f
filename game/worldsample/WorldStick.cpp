/*
 * Turns a pointer drag into a heading on the ground. Update follows the press, lets Heading work
 * out the direction and stores it in one variable of this file; Current hands that out, so a
 * reader such as WorldPlayer needs no reference to the component. Show then places the base and
 * the knob to match.
 */
#include "game/worldsample/WorldStick.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInput.h"

namespace {

// Shared by all WorldStick objects, so the last one to write it counts.
glm::vec3 g_heading{0.0f};

void PlaceAt(engine::GameObject* ui, glm::vec2 screenPx) {
    auto* rect = ui ? ui->GetComponent<engine::RectTransform>() : nullptr;
    auto* canvas = ui ? ui->GetComponentInParent<engine::Canvas>() : nullptr;
    if (!rect || !canvas) return;
    const float scale = canvas->rootCanvas()->scaleFactor();
    rect->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    // Pointer y runs down from the top while the anchor is at the bottom, so y is flipped: on a
    // screen 1080 high, y 300 at scale 2 becomes 390.
    rect->SetAnchoredPosition(glm::vec2(screenPx.x, static_cast<float>(engine::Platform::screenHeight()) - screenPx.y) / scale);
}

}  // namespace

glm::vec3 WorldStick::Heading(glm::vec2 pressAt, glm::vec2 now, float radiusPx, float deadZone) {
    if (radiusPx <= 0.0f) return glm::vec3(0.0f);
    // In units of the radius: with radiusPx 100, a drag of 50 to the right gives length 0.5, half
    // speed, and one of 200 is cut to length 1.
    glm::vec2 d = (now - pressAt) / radiusPx;
    const float length = glm::length(d);
    if (length <= deadZone) return glm::vec3(0.0f);
    if (length > 1.0f) d /= length;
    return glm::vec3(d.x, 0.0f, -d.y);
}

glm::vec3 WorldStick::Current() { return g_heading; }

void WorldStick::Update() {
    const engine::UIInput* input = engine::UIInput::Current();
    const bool down = input && input->pointerDown();
    const glm::vec2 at = input ? input->pointerPosition() : glm::vec2(0.0f);
    // A press that a control takes (a button, a panel) is that control's, never the stick's.
    if (down && !m_wasDown) {
        // Decided only at the moment of the press: one that begins on a control does not become
        // the stick's when it is dragged off.
        m_held = engine::UIInput::GraphicAt(at) == nullptr;
        m_pressAt = at;
    }
    if (!down) m_held = false;
    m_wasDown = down;

    const float shorter =
        static_cast<float>(std::min(engine::Platform::screenWidth(), engine::Platform::screenHeight()));
    // With radius 0.09 a shorter side of 1080 gives 97.2 pixels. The floor of 24 keeps the stick
    // usable on small windows and the divisor in Heading above zero.
    const float radiusPx = std::max(24.0f, radius * shorter);
    g_heading = m_held ? Heading(m_pressAt, at, radiusPx, deadZone) : glm::vec3(0.0f);
    Show(m_held, m_pressAt, at, radiusPx);
}

// Without this the last heading would outlast the stick and WorldPlayer would walk on.
void WorldStick::OnDisable() {
    m_held = false;
    g_heading = glm::vec3(0.0f);
}

void WorldStick::Show(bool held, glm::vec2 pressAt, glm::vec2 now, float radiusPx) {
    for (engine::GameObject* part : {base.get(), knob.get()})
        if (part && part->activeSelf() != held) part->SetActive(held);
    if (!held) return;
    PlaceAt(base.get(), pressAt);
    // The knob stops at the rim when the finger goes farther; the dead zone does not hold it back.
    glm::vec2 reach = now - pressAt;
    if (glm::length(reach) > radiusPx) reach *= radiusPx / glm::length(reach);
    PlaceAt(knob.get(), pressAt + reach);
}

void WorldStick::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<WorldStick>("WorldStick")
        .Field("base", &WorldStick::base)
        .Field("knob", &WorldStick::knob)
        .Field("radius", &WorldStick::radius)
        .Field("deadZone", &WorldStick::deadZone);
}

/*
 * Turns held keys or the stick's heading into one Move of the object's CharacterController per
 * Update, with the step scaled by the frame time; without a controller nothing moves or turns.
 */
#include "game/worldsample/WorldPlayer.h"

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/CharacterController.h"
#include "game/worldsample/WorldStick.h"

namespace {

// Opposite sides held together cancel to 0; an arrow and its letter held together still count
// once.
float Axis(const char* minusKey, const char* minusLetter, const char* plusKey, const char* plusLetter) {
    float v = 0.0f;
    if (engine::Input::GetKey(minusKey) || engine::Input::GetKey(minusLetter)) v -= 1.0f;
    if (engine::Input::GetKey(plusKey) || engine::Input::GetKey(plusLetter)) v += 1.0f;
    return v;
}

}  // namespace

void WorldPlayer::Update() {
    auto* controller = gameObject().GetComponent<engine::CharacterController>();
    if (!controller) return;
    glm::vec3 heading(Axis("Left", "A", "Right", "D"), 0.0f, Axis("Down", "S", "Up", "W"));
    // Keys walk at full speed; the stick as far as it is pushed.
    if (heading != glm::vec3(0.0f)) heading = glm::normalize(heading);
    else heading = WorldStick::Current();
    // Skipped for a zero heading, which cannot be normalized (it would divide by zero), so the
    // character keeps the way it last faced when it stops.
    if (heading != glm::vec3(0.0f)) transform().SetRotation(engine::Quaternion::LookRotation(glm::normalize(heading)));
    const float step = speed * engine::Time::deltaTime();
    // Always pressed down, so it stays on the ground it walks over.
    controller->Move(heading * step + glm::vec3(0.0f, -step, 0.0f));
}

void WorldPlayer::RegisterKind() {
    engine::TypeRegistry::Instance().Register<WorldPlayer>("WorldPlayer").Field("speed", &WorldPlayer::speed);
}

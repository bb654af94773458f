/*
 * Forwards a component's requests to the current engine, which keeps the frame lists, tasks and
 * delayed calls, passing the component itself to say whose they are. Lookups by name go through
 * the type registry instead. Apart from SetEnabled, whatever reaches the engine here needs one to
 * exist.
 */
#include "engine/core/Component.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

Component::~Component() = default;

// The owner is still null while a component is being constructed, so constructors must not call
// this or name().
Transform& Component::transform() const { return m_gameObject->transform(); }
const std::string& Component::name() const { return m_gameObject->name(); }

void Component::SetEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    if (Engine::Exists()) Engine::Current().Refresh(*this);
}

// The base frame calls are reached only by classes that don't override them: the engine
// stops making those calls for good.
void Component::Update() {
    // An override must not call up to this version, or it too is marked as having no update.
    m_noUpdate = true;
    Engine::Current().DropFromFrameCalls(*this, &Component::Update);
}
void Component::FixedUpdate() {
    m_noFixedUpdate = true;
    Engine::Current().DropFromFrameCalls(*this, &Component::FixedUpdate);
}
void Component::LateUpdate() {
    m_noLateUpdate = true;
    Engine::Current().DropFromFrameCalls(*this, &Component::LateUpdate);
}

TaskHandle Component::StartTask(Task task) { return Engine::Current().StartTask(*this, std::move(task)); }
void Component::StopTask(TaskHandle handle) { Engine::Current().StopTask(handle); }
void Component::StopAllTasks() { Engine::Current().StopTasksOf(*this); }

void Component::Invoke(std::function<void()> call, float seconds) {
    if (call) Engine::Current().Invoke(*this, std::move(call), seconds);
}

void Component::Invoke(std::string_view methodName, float seconds) {
    const ComponentKind* kind = TypeRegistry::Instance().KindOf(*this);
    const MethodInfo* method = kind ? kind->FindMethod(methodName) : nullptr;
    // A wrong name throws here, at the call, not when the delay ends.
    if (!method)
        throw std::invalid_argument("Invoke: " + std::string(kind ? kind->name : "this component") + " has no method " +
                                    std::string(methodName));
    // The callable is copied into the delayed call, which keeps only a bare pointer to the
    // component.
    auto call = method->call;
    Engine::Current().Invoke(*this, [this, call] { call(*this, std::string()); }, seconds);
}

void Component::CancelInvoke() { Engine::Current().CancelInvokes(*this); }
bool Component::IsInvoking() const { return Engine::Current().IsInvoking(*this); }

std::string_view Component::KindName() const {
    const ComponentKind* kind = TypeRegistry::Instance().KindOf(*this);
    return kind ? std::string_view(kind->name) : std::string_view();
}

}  // namespace engine

#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/ComponentPool.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace engine {

class GameObject;
class Transform;

// A piece of behaviour or data on a GameObject. The engine calls the lifecycle functions:
// Awake once, when the object is first active; OnEnable/OnDisable whenever the component
// becomes live or stops being live (object active in hierarchy and component enabled);
// Start before its first Update or FixedUpdate; Update every frame; FixedUpdate every
// physics step; OnDestroy when it goes. OnValidate runs when a field is set through the
// type registry (as an editor or a document does).
class Component : public Object {
public:
    ~Component() override;

    static void* operator new(std::size_t size) { return ComponentPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { ComponentPool::Free(p, size); }

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const { return m_live; }

    // Starts a task hosted by this component. Its first step runs inside this call; later
    // steps run when what it waits for is there. The task ends with its host's object being
    // deactivated or destroyed. Starting one on an inactive object is an error.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle handle);
    void StopAllTasks();

    // Calls a function of this component after `seconds` of game time (standing still while
    // the time scale is 0). By name, the method must be registered with the component's kind.
    void Invoke(std::function<void()> call, float seconds);
    void Invoke(std::string_view methodName, float seconds);
    void CancelInvoke();
    bool IsInvoking() const;

    // The name its kind is registered under ("" when the kind is not registered).
    std::string_view KindName() const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

public:
    virtual void OnValidate() {}
    // Whether its per-frame calls only follow what the rest of a frame changes (layout, fitting
    // to content): a frame in which nothing else happens needs none of them, so the engine may
    // count as idle while such components are live.
    virtual bool FollowsChangesOnly() const { return false; }

private:
    friend class GameObject;
    friend class Engine;

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_live = false;
    bool m_started = false;
    bool m_destroying = false;
    // Set by the base per-frame functions, so the engine stops calling what nobody overrides.
    bool m_noUpdate = false;
    bool m_noFixedUpdate = false;
    bool m_noLateUpdate = false;
    int m_taskCount = 0;
    int m_invokeCount = 0;
    // Positions in the engine's per-frame lists, or npos.
    std::uint32_t m_updateIndex = UINT32_MAX;
    std::uint32_t m_fixedIndex = UINT32_MAX;
    std::uint32_t m_lateIndex = UINT32_MAX;
};

}  // namespace engine

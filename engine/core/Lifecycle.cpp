/*
 * Moves components and objects through their lives, from Awake and OnEnable to OnDisable,
 * OnDestroy and removal from their owner. Refresh compares what a component should be with its
 * m_awoken and m_live flags and makes the calls that are due; RefreshTree does so for a subtree,
 * and ConstructionBatch holds it back until a group of objects is complete. Destruction marks
 * first, calls second and frees last. Since any of these calls can change the tree or destroy its
 * caller, flags are set before a call and weak references are checked after it.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/EngineParts.h"

namespace engine {

void Engine::Refresh(Component& c) {
    if (c.m_destroying) return;
    GameObject& go = c.gameObject();
    if (go.m_constructing) return;
    Ref<Component> self(&c);
    if (go.activeInHierarchy() && !c.m_awoken) {
        // Set before the call, so that an Awake which leads back into Refresh is not run a second
        // time.
        c.m_awoken = true;
        CallInto(c, "Awake", [&] { c.Awake(); });
        if (!self || c.m_destroying) return;
    }
    // Worked out after Awake, which may have disabled the component or deactivated its object;
    // then OnEnable is not called.
    const bool want = go.activeInHierarchy() && c.m_enabled && c.m_awoken;
    if (want && !c.m_live) {
        c.m_live = true;
        Register(c);
        CallInto(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!want && c.m_live) {
        c.m_live = false;
        Unregister(c);
        CallInto(c, "OnDisable", [&] { c.OnDisable(); });
    }
    // Tasks end when the object goes inactive; disabling only the component leaves them running.
    if (self && !c.gameObject().activeInHierarchy()) StopTasksOf(c);
}

void Engine::RefreshTree(GameObject& root) {
    // The tree is listed before any call, because an Awake or OnDisable may add, move or destroy
    // objects while the walk is under way.
    std::vector<Ref<GameObject>> objects;
    root.Visit(true, [&](GameObject& go) {
        objects.emplace_back(&go);
        return true;
    });
    for (const Ref<GameObject>& ref : objects) {
        GameObject* go = ref.get();
        if (!go || go->m_destroying) continue;
        std::vector<Ref<Component>> comps;
        for (const auto& c : go->m_components) comps.emplace_back(c.get());
        for (const Ref<Component>& cref : comps)
            if (Component* c = cref.get()) Refresh(*c);
    }
}

void Engine::Register(Component& c) {
    // Frame calls begin after Start; until then the component waits in the start queue.
    if (!c.m_started) {
        m_startQueue.emplace_back(&c);
        return;
    }
    AddToFrameCalls(c);
}

void Engine::AddToFrameCalls(Component& c) {
    if (!c.m_noUpdate) m_update->Add(c);
    if (!c.m_noFixedUpdate) m_fixed->Add(c);
    if (!c.m_noLateUpdate) m_late->Add(c);
}

// The start queue is left alone: RunStarts passes over a component that is no longer live.
void Engine::Unregister(Component& c) {
    m_update->Remove(c);
    m_fixed->Remove(c);
    m_late->Remove(c);
}

void Engine::QueueDestroy(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->m_destroyQueued || go->m_destroying) return;
        go->m_destroyQueued = true;
    }
    // A component can be queued twice, unlike a game object; the first entry deletes it and the
    // second then reads as null.
    m_destroyQueue.emplace_back(obj);
}

void Engine::DestroyNow(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj))
        DestroyObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        DestroyComponentNow(*c);
}

void Engine::BeginTeardown(GameObject& root) {
    std::vector<Ref<GameObject>> objects;
    root.Visit(true, [&](GameObject& go) {
        // The whole subtree is marked before the first call, so an OnDisable that destroys one of
        // these objects again returns at once.
        go.m_destroying = true;
        objects.emplace_back(&go);
        return true;
    });
    std::vector<Ref<Component>> comps;
    for (const Ref<GameObject>& ref : objects)
        if (GameObject* go = ref.get())
            for (const auto& c : go->m_components) comps.emplace_back(c.get());
    for (const Ref<Component>& ref : comps) {
        Component* c = ref.get();
        if (!c || c->m_destroying) continue;
        c->m_destroying = true;
        StopTasksOf(*c);
        CancelInvokes(*c);
        if (c->m_live) {
            c->m_live = false;
            Unregister(*c);
            CallInto(*c, "OnDisable", [&] { c->OnDisable(); });
        }
    }
    // A second pass, so the OnDisable calls of the first are over before any OnDestroy here. A
    // component that was never awake, such as one on an object that stayed inactive, gets no
    // OnDestroy.
    for (const Ref<Component>& ref : comps) {
        Component* c = ref.get();
        if (c && c->m_awoken) CallInto(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
}

void Engine::DestroyObjectNow(GameObject& go) {
    if (go.m_destroying) return;
    Ref<GameObject> self(&go);
    BeginTeardown(go);
    if (!self) return;
    // Lifecycle calls of the subtree may have added to it or moved it; take it out as it is now.
    std::unique_ptr<GameObject> owned;
    if (Transform* p = go.m_transform.m_parent) {
        auto& kids = p->m_children;
        auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == &go; });
        // Ownership moves to the local pointer before the slot is erased; erasing it directly
        // would free the subtree while the walk below still needs it.
        owned = std::move(*it);
        kids.erase(it);
    } else if (go.m_scene) {
        owned = go.m_scene->TakeRoot(go);
    }
    // Anything that joined the subtree during teardown still gets its calls.
    go.Visit(true, [&](GameObject& o) {
        for (auto& c : o.m_components)
            if (!c->m_destroying) {
                c->m_destroying = true;
                StopTasksOf(*c);
                CancelInvokes(*c);
                // The call lists hold raw pointers, so a component has to leave them before it is
                // freed.
                Unregister(*c);
            }
        return true;
    });
}

void Engine::DestroySceneContents(Scene& scene) {
    // All roots at once: taking them out one by one would cost a search each.
    for (int round = 0; round < 4 && scene.rootCount() > 0; ++round) {
        for (GameObject* root : scene.GetRootGameObjects())
            if (!root->m_destroying) BeginTeardown(*root);
        auto& roots = scene.m_roots;
        std::vector<std::unique_ptr<GameObject>> dying;
        auto keep = std::stable_partition(roots.begin(), roots.end(), [](const auto& r) { return !r->m_destroying; });
        std::move(keep, roots.end(), std::back_inserter(dying));
        roots.erase(keep, roots.end());
        dying.clear();
    }
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.m_destroying) return;
    Ref<Component> self(&c);
    c.m_destroying = true;
    StopTasksOf(c);
    CancelInvokes(c);
    if (c.m_live) {
        c.m_live = false;
        Unregister(c);
        CallInto(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (self && c.m_awoken) CallInto(c, "OnDestroy", [&] { c.OnDestroy(); });
    if (!self) return;
    auto& list = c.gameObject().m_components;
    // Looked up only now, as the calls above may have changed the list. The erase frees the
    // component, so nothing may touch it afterwards.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

void Engine::MakePersistent(GameObject& obj) {
    GameObject& root = obj.transform().root().gameObject();
    if (root.m_scene == m_persistentScene.get() || !root.m_scene) return;
    auto owned = root.m_scene->TakeRoot(root);
    m_persistentScene->AddRoot(std::move(owned), m_persistentScene->rootCount());
}

void Engine::SetActiveSceneForBuild(std::unique_ptr<Scene> scene) { m_activeScene = std::move(scene); }

ConstructionBatch::ConstructionBatch() { ++Engine::Current().m_constructionDepth; }

ConstructionBatch::~ConstructionBatch() {
    Engine& e = Engine::Current();
    if (--e.m_constructionDepth > 0) return;
    std::vector<Ref<GameObject>> made;
    // The swap leaves an empty list for a batch that an Awake below may open.
    made.swap(e.m_constructed);
    // Wake each subtree once, from its topmost new object.
    std::vector<Ref<GameObject>> tops;
    for (const Ref<GameObject>& ref : made) {
        GameObject* go = ref.get();
        if (!go) continue;
        const Transform* p = go->transform().parent();
        // Must run while the m_constructing flags are still set. For a new Panel with a new Button
        // under an existing Canvas, only Panel is a top, and RefreshTree reaches Button through
        // it.
        if (!p || !p->gameObject().m_constructing) tops.push_back(ref);
    }
    for (const Ref<GameObject>& ref : made)
        if (GameObject* go = ref.get()) go->m_constructing = false;
    for (const Ref<GameObject>& ref : tops)
        if (GameObject* go = ref.get(); go && !go->m_destroying) e.RefreshTree(*go);
}

}  // namespace engine

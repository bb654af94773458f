/*
 * Builds objects into the scene hierarchy, spreads activity down it and searches it. An object is
 * owned by its parent's child list or by a scene's root list, so Create hands the unique_ptr over
 * and returns a raw pointer. SetActive and Attach change the tree first and then have the engine
 * refresh the affected components. The name and tag searches share ForEachActive, and the Object
 * statics pass destruction and persistence on to the current engine.
 */
#include "engine/core/GameObject.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name) : m_name(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components: a component's destructor may still look at its object.
    m_transform.m_children.clear();
    m_components.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Engine& engine = Engine::Current();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    ++s_creations;
    // Inside a construction batch the object is flagged and queued, so that its lifecycle calls
    // wait for the batch to end.
    if (engine.m_constructionDepth > 0) {
        go->m_constructing = true;
        engine.m_constructed.emplace_back(go);
    }
    if (parent) {
        go->m_transform.m_parent = parent;
        // Under an inactive parent m_activeSelf stays true, yet the object counts as inactive
        // until that parent becomes active.
        go->m_activeInHierarchy = parent->gameObject().m_activeInHierarchy;
        parent->m_children.push_back(std::move(owned));
    } else {
        engine.activeScene().AddRoot(std::move(owned), engine.activeScene().rootCount());
    }
    return go;
}

Scene* GameObject::scene() const {
    const Transform* t = &m_transform;
    while (t->parent()) t = t->parent();
    return t->gameObject().m_scene;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw std::invalid_argument("SetLayer: layer " + std::to_string(layer) + " of " + m_name + " is not in 0..31");
    m_layer = layer;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    const bool parentActive = !m_transform.m_parent || m_transform.m_parent->gameObject().m_activeInHierarchy;
    const bool now = active && parentActive;
    // Switching an object on under an inactive parent changes only its own flag, so there is
    // nothing to refresh.
    if (now == m_activeInHierarchy) return;
    // The whole subtree takes its new state before any lifecycle call sees it.
    Visit(true, [](GameObject& go) {
        // Visit reaches a parent before its children, so the parent's flag read here is already
        // the new one.
        const Transform* p = go.m_transform.m_parent;
        go.m_activeInHierarchy = go.m_activeSelf && (!p || p->gameObject().m_activeInHierarchy);
        return true;
    });
    if (Engine::Exists()) Engine::Current().RefreshTree(*this);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    if (!component) throw std::invalid_argument("AddComponent: no component");
    if (m_destroying) throw std::logic_error("AddComponent: " + m_name + " is being destroyed");
    Component* c = component.get();
    c->m_gameObject = this;
    m_components.push_back(std::move(component));
    // Refresh comes last because it reads the object's activity and may run Awake, which must find
    // the component already owned and listed.
    Engine::Current().Refresh(*c);
    return c;
}

std::string GameObject::Path() const {
    std::string path = m_name;
    for (const Transform* t = m_transform.parent(); t; t = t->parent()) path = t->gameObject().m_name + "/" + path;
    return path;
}

void GameObject::ForEachActive(const std::function<bool(GameObject&)>& fn) {
    for (Scene* s : SceneManager::LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects())
            if (!root->Visit(false, fn)) return;
}

GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    ForEachActive([&](GameObject& go) {
        // Returning false on a match ends the walk, so the first match in hierarchy order wins.
        if (go.m_name == name) found = &go;
        return found == nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachActive([&](GameObject& go) {
        if (go.m_tag == tag) found = &go;
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    ForEachActive([&](GameObject& go) {
        if (go.m_tag == tag) out.push_back(&go);
        return true;
    });
    return out;
}

// ---------------------------------------------------------------------------------------

void Object::Destroy(Object* obj) {
    if (obj) Engine::Current().QueueDestroy(obj);
}

void Object::DestroyImmediate(Object* obj) {
    if (obj) Engine::Current().DestroyNow(obj);
}

void Object::DontDestroyOnLoad(Object* obj) {
    GameObject* go = dynamic_cast<GameObject*>(obj);
    // A component stands for the object it sits on; a null pointer fails both casts and nothing
    // happens.
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = &c->gameObject();
    if (go) Engine::Current().MakePersistent(*go);
}

}  // namespace engine

#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// A named object of a scene, with its transform, its active flag, a tag and its ordered
// components. Scenes own their root objects; objects own their children and components.
class GameObject final : public Object {
public:
    // Makes an object at the root of the active scene, or as the last child of `parent`
    // (keeping local placement), and runs its lifecycle at once.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // How many objects were created in this process: a change says a scene or template came in.
    static std::uint64_t creations() { return s_creations; }
    ~GameObject() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    // The object's layer, 0 to 31, which ray casts filter by (Physics, LayerMask). Another
    // value raises std::invalid_argument naming it.
    int layer() const { return m_layer; }
    void SetLayer(int layer);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene* scene() const;

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds a component made elsewhere (the type registry's factories).
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object and its descendants in hierarchy order (an object before its children,
    // children in their order). Inactive objects are skipped, with their subtrees, unless
    // includeInactive is set.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        Visit(includeInactive, [&](GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        Visit(includeInactive, [&](GameObject& go) {
            for (T* t : go.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &m_transform; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    // The "/"-separated path from the scene root, "Canvas/Panel/Button".
    std::string Path() const;

    // Walks this object and its descendants in hierarchy order while `fn` returns true.
    // Returns false when the walk was stopped.
    template <class F>
    bool Visit(bool includeInactive, F&& fn) {
        if (!includeInactive && !m_activeInHierarchy) return true;
        if (!fn(*this)) return false;
        for (std::size_t i = 0; i < m_transform.m_children.size(); ++i)
            if (!m_transform.m_children[i]->Visit(includeInactive, fn)) return false;
        return true;
    }

    bool isDestroying() const { return m_destroying; }

    // Searches over the loaded scenes (the active scene, then the persistent objects), in
    // hierarchy order, active objects only.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    template <class T>
    static std::vector<T*> FindObjectsOfType() {
        std::vector<T*> out;
        ForEachActive([&](GameObject& go) {
            for (T* t : go.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    static T* FindObjectOfType() {
        T* found = nullptr;
        ForEachActive([&](GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    // Walks every active object of the loaded scenes while `fn` returns true.
    static void ForEachActive(const std::function<bool(GameObject&)>& fn);

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class Component;
    friend class ConstructionBatch;

    explicit GameObject(std::string name);
    Component* Attach(std::unique_ptr<Component> component);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    Transform m_transform{*this};
    std::vector<std::unique_ptr<Component>> m_components;
    Scene* m_scene = nullptr;  // set on roots only; children ask their root
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    // Lifecycle calls wait while the object is being built from a document, so that every
    // field is set and every reference bound before the first Awake.
    bool m_constructing = false;
    bool m_destroying = false;
    bool m_destroyQueued = false;
    static inline std::uint64_t s_creations = 0;
};

}  // namespace engine

namespace engine {
template <class C>
Component* FindComponentOf(GameObject& go) {
    return go.GetComponent<C>();
}
}  // namespace engine

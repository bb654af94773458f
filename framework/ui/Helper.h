#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Vesk::Basic {

// Child lookup inside templates and scenes. A child path is object names separated by "/",
// each looked up among the children of the one before, starting below `parent`; inactive
// children are found as well.
class Helper {
public:
    // The child at `path`, or none. Throws "FindChild() error! path=<path>" for a none parent
    // or an empty path.
    static engine::GameObject* FindChild(engine::GameObject* parent, const std::string& path);

    // The component T on the child at `path`. Throws "FindChild() error!" for a none parent or
    // an empty path, "FindChild() error! path=<path>" when there is no such child or it has no T.
    template <class T>
    static T* FindChild(engine::GameObject* parent, const std::string& path) {
        if (!parent || path.empty()) throw std::runtime_error("FindChild() error!");
        engine::Transform* child = parent->transform().Find(path);
        T* component = child ? child->gameObject().GetComponent<T>() : nullptr;
        if (!component) throw std::runtime_error("FindChild() error! path=" + path);
        return component;
    }

    // Every T on `parent` and below, in hierarchy order (an object before its children,
    // siblings in their order), inactive objects included; empty when there is none.
    // Throws "FindChilds() error!" for a none parent.
    template <class T>
    static std::vector<T*> FindChilds(engine::GameObject* parent) {
        if (!parent) throw std::runtime_error("FindChilds() error!");
        return parent->GetComponentsInChildren<T>(true);
    }
};

}  // namespace Vesk::Basic

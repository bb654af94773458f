/*
 * Finds an object by child path; a missing child gives nullptr here, while the typed FindChild
 * throws.
 */
#include "framework/ui/Helper.h"

namespace Vesk::Basic {

engine::GameObject* Helper::FindChild(engine::GameObject* parent, const std::string& path) {
    if (!parent || path.empty()) throw std::runtime_error("FindChild() error! path=" + path);
    engine::Transform* child = parent->transform().Find(path);
    return child ? &child->gameObject() : nullptr;
}

}  // namespace Vesk::Basic

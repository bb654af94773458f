#pragma once
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"

namespace bench_support {

// A box collider of `size` on a new object at world point `at` (under `parent` when given).
inline engine::BoxCollider* Box(engine::Transform* parent, const glm::vec3& at, const glm::vec3& size) {
    engine::GameObject* go = engine::GameObject::Create("Box", parent);
    go->transform().SetPosition(at);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    return box;
}

}  // namespace bench_support

#pragma once
#include <string>

#include "engine/assets/Template.h"
#include "engine/core/Quaternion.h"
#include "engine/mesh/MeshKinds.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/physics/SphereCollider.h"
#include "support/EngineFixture.h"

namespace physics_test {

// An engine with the physics kinds registered, and makers for the usual obstacles.
class PhysicsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::RegisterMeshKinds();
        engine::RegisterPhysicsKinds();
    }

    static engine::BoxCollider* Box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                                    int layer = 0) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform().SetPosition(position);
        go->SetLayer(layer);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        return box;
    }

    // Builds objects from a template document written in the test, as scenes are.
    static engine::GameObject* FromDocument(const std::string& objectXml) {
        auto t = engine::Template::FromText("<Template>" + objectXml + "</Template>", "Test.prefab");
        return t->Instantiate();
    }
};

}  // namespace physics_test

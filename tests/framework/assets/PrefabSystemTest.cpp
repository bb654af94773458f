/*
 * Checks prefab instantiation with real .prefab files under a temporary Resources folder: by path,
 * from an already loaded template with an explicit placement, and through the cache keyed by path.
 * Each test starts with one crate file on disk. The cache tests then delete or add files and reset
 * the store, so whatever still resolves shows which cache answered. Unresolvable paths and a null
 * template are both expected to fail with std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "framework/FrameworkFixture.h"
#include "framework/assets/PrefabSystem.h"
#include "framework/assets/ResourceSystem.h"

using engine::GameObject;
using Vesk::Basic::PrefabSystem;
using Vesk::Basic::ResourceSystem;

namespace {

// The lid's offset lies along the y axis, the same axis the crate is turned about, so the 90
// degree turn leaves it alone and the lid's world position is simply (1, 3, 3).
const char* const kCrate = R"(<Template>
  <Object name="Crate" position="1 2 3" euler="0 90 0">
    <Object name="Lid" position="0 1 0"/>
  </Object>
</Template>)";

void ExpectNear(const glm::vec3& got, const glm::vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class PrefabSystemTest : public framework_test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Put("Props/Crate.prefab", kCrate);
    }
    // Empties the store's own cache, so only PrefabSystem's cache can still know a template.
    void ForgetStoreCache() const { engine::ResourcesStore::Instance().SetRoot(TempPath() / "Resources"); }
    // Removing the file alone proves little, since the store may still hold the loaded template;
    // pair it with ForgetStoreCache().
    void RemoveCrateFile() const { std::filesystem::remove(TempPath() / "Resources/Props/Crate.prefab"); }

    // Differs from the template's own turn about y, so a match shows that the passed rotation
    // replaced the one in the file.
    const glm::quat kTurn = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
};

TEST_F(PrefabSystemTest, ByPathGoesToTheSceneRootWithTheTemplatePlacement) {
    GameObject* crate = PrefabSystem::GetInstantiateNoCache("Props/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->name(), "Crate");
    EXPECT_EQ(crate->transform().parent(), nullptr);
    ExpectNear(crate->transform().position(), {1, 2, 3});
    ExpectNear(crate->transform().Find("Lid")->position(), glm::vec3(1, 2, 3) + glm::vec3(0, 1, 0));
}

TEST_F(PrefabSystemTest, AMissingTemplateFailsAtInstantiation) {
    EXPECT_THROW(PrefabSystem::GetInstantiateNoCache("Props/Missing"), std::invalid_argument);
    EXPECT_THROW(PrefabSystem::GetInstantiateNoCache(nullptr, nullptr, {}, {}), std::invalid_argument);
}

TEST_F(PrefabSystemTest, TheSecondFormPlacesAtWorldValuesUnderTheParentOrAtTheRoot) {
    const auto crate = ResourceSystem::LoadAsset<engine::Template>("Props/Crate");
    GameObject* atRoot = PrefabSystem::GetInstantiateNoCache(crate, nullptr, {5, 0, 0}, kTurn);
    EXPECT_EQ(atRoot->transform().parent(), nullptr);
    ExpectNear(atRoot->transform().position(), {5, 0, 0});
    EXPECT_NEAR(glm::dot(atRoot->transform().rotation(), kTurn), 1.0f, 1e-5f);

    GameObject* holder = GameObject::Create("Holder");
    // The holder is moved and turned so that local and world values differ: (5, 0, 0) taken as
    // local would put the child at (10, 10, -5).
    holder->transform().SetPosition({10, 10, 0});
    holder->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    GameObject* child = PrefabSystem::GetInstantiateNoCache(crate, &holder->transform(), {5, 0, 0}, kTurn);
    EXPECT_EQ(child->transform().parent(), &holder->transform());
    ExpectNear(child->transform().position(), {5, 0, 0});
    // q and -q are the same rotation, and going through the parent's frame may flip the sign,
    // hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(child->transform().rotation(), kTurn)), 1.0f, 1e-5f);
}

TEST_F(PrefabSystemTest, TheCacheAsksTheStoreOncePerPath) {
    GameObject* first = PrefabSystem::GetInstantiateCache("Props/Crate", nullptr, {}, glm::quat(1, 0, 0, 0));
    RemoveCrateFile();
    ForgetStoreCache();
    GameObject* second = PrefabSystem::GetInstantiateCache("Props/Crate", nullptr, {0, 4, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(second, nullptr);
    // The cache keeps the template, not the object made from it, so every call must yield a new
    // object.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->name(), "Crate");
    ExpectNear(second->transform().position(), {0, 4, 0});
    EXPECT_THROW(PrefabSystem::GetInstantiateNoCache("Props/Crate"), std::invalid_argument);  // really gone
}

TEST_F(PrefabSystemTest, AMissingTemplateStaysCachedAsNone) {
    EXPECT_THROW(PrefabSystem::GetInstantiateCache("Props/Later", nullptr, {}, {}), std::invalid_argument);
    Put("Props/Later.prefab", kCrate);
    ForgetStoreCache();
    // Proves that the file is now there and loads, so the throw below can only come from the
    // remembered miss.
    EXPECT_NE(PrefabSystem::GetInstantiateNoCache("Props/Later"), nullptr);
    EXPECT_THROW(PrefabSystem::GetInstantiateCache("Props/Later", nullptr, {}, {}), std::invalid_argument);
}

}  // namespace

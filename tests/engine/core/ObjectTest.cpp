/*
 * Tests the object model of the engine: transforms, component and object searches, scene loading,
 * messages from the host, the random generator and fields edited through the type registry. Most
 * tests build a small hierarchy with GameObject::Create, change it and compare what the queries
 * return. Scene loads and host messages are queued by the call and take effect in Frame(), so
 * those tests check the state both before and after a frame. Component types defined here carry a
 * value or a record that shows which instance was found or called.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <stdexcept>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/HostMessages.h"
#include "support/EngineFixture.h"

using engine::Component;
using engine::GameObject;
using engine::SceneManager;
using engine::Transform;

namespace {

// The number tells instances apart, so a search can be checked for which markers it found and in
// what order.
class Marker : public Component {
public:
    explicit Marker(int v = 0) : value(v) {}
    int value;
};
// A second type without data, to show that searches go by type.
class OtherMarker : public Component {};

// Compares with a tolerance of 1e-4, since positions that went through a rotation or a scale carry
// float rounding.
void ExpectVec(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

using ObjectTest = testing_support::EngineTest;

TEST_F(ObjectTest, WorldPlacementFollowsTheParents) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("Child", &parent->transform());
    child->transform().SetLocalPosition({1, 0, 0});
    // The child's (1, 0, 0) is scaled by 2 to (2, 0, 0), turned by 90 degrees about z to (0, 2,
    // 0), then moved by the parent's (10, 0, 0) to (10, 2, 0).
    ExpectVec(child->transform().position(), {10, 2, 0});
    // The way back: a world position equal to the parent's must come out as a local position of
    // zero.
    child->transform().SetPosition({10, 0, 0});
    ExpectVec(child->transform().localPosition(), {0, 0, 0});
    // The child's own scale is still 1, so the world scale is the parent's 2.
    ExpectVec(child->transform().lossyScale(), {2, 2, 2});
}

TEST_F(ObjectTest, ReparentingKeepsTheWorldPlacementOrTheLocalOne) {
    GameObject* a = GameObject::Create("A");
    a->transform().SetLocalPosition({5, 5, 0});
    a->transform().SetLocalScale({2, 2, 2});
    GameObject* kept = GameObject::Create("Kept");
    kept->transform().SetLocalPosition({7, 5, 0});
    GameObject* local = GameObject::Create("Local");
    local->transform().SetLocalPosition({1, 0, 0});

    // With true the world placement stays and the local one is worked out anew: (7 - 5) / 2 = 1
    // along x. The world scale stays 1 too, although the new parent has a scale of 2.
    kept->transform().SetParent(&a->transform(), true);
    ExpectVec(kept->transform().position(), {7, 5, 0});
    ExpectVec(kept->transform().localPosition(), {1, 0, 0});
    ExpectVec(kept->transform().lossyScale(), {1, 1, 1});

    // With false the local numbers stay and the world placement follows: 1 * 2 + 5 = 7 along x,
    // and 5 along y from the parent.
    local->transform().SetParent(&a->transform(), false);
    ExpectVec(local->transform().localPosition(), {1, 0, 0});
    ExpectVec(local->transform().position(), {7, 5, 0});
    EXPECT_EQ(a->transform().childCount(), 2u);
    // Children keep the order in which they were attached: "Kept" is at 0 and "Local" at 1.
    EXPECT_EQ(&a->transform().GetChild(1), &local->transform());
    // "Kept" is a child of "A" by now, so this would close a loop in the hierarchy and has to be
    // refused.
    EXPECT_THROW(a->transform().SetParent(&kept->transform()), std::invalid_argument);

    kept->transform().SetParent(nullptr);
    EXPECT_EQ(kept->transform().parent(), nullptr);
    // An object without a parent is a root of the scene again, added after the existing ones.
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().back(), kept);
}

TEST_F(ObjectTest, FindByPathReachesInactiveChildrenAndRejectsEmptyNames) {
    GameObject* root = GameObject::Create("Root");
    GameObject* panel = GameObject::Create("Panel", &root->transform());
    GameObject* button = GameObject::Create("Button-Yes", &panel->transform());
    // Makes the panel and the button under it inactive, so the first two cases below prove that
    // Find does not skip them.
    panel->SetActive(false);
    // A path is matched step by step from the direct children, so "Button-Yes" alone finds
    // nothing: it is a grandchild. An empty step, from a leading, doubled or trailing slash, makes
    // the whole path fail and is not skipped.
    struct Case {
        const char* path;
        GameObject* expected;
    } cases[] = {
        {"Panel", panel}, {"Panel/Button-Yes", button}, {"Panel/Missing", nullptr}, {"", nullptr},
        {"Panel//Button-Yes", nullptr}, {"/Panel", nullptr}, {"Panel/", nullptr}, {"Button-Yes", nullptr},
    };
    for (const Case& c : cases) {
        Transform* t = root->transform().Find(c.path);
        EXPECT_EQ(t ? &t->gameObject() : nullptr, c.expected) << "path \"" << c.path << "\"";
    }
    // Path starts with the root's own name, unlike the paths given to Find, which start below the
    // object asked.
    EXPECT_EQ(button->Path(), "Root/Panel/Button-Yes");
}

TEST_F(ObjectTest, ComponentsInChildrenComeInHierarchyOrder) {
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Marker>(1);
    GameObject* a = GameObject::Create("A", &root->transform());
    a->AddComponent<Marker>(2);
    GameObject* a1 = GameObject::Create("A1", &a->transform());
    a1->AddComponent<Marker>(3);
    GameObject* b = GameObject::Create("B", &root->transform());
    b->AddComponent<Marker>(4);
    b->AddComponent<OtherMarker>();
    // A1 is switched off along with its parent, though it was not touched itself; the search for
    // active components below must leave out both.
    a->SetActive(false);

    auto values = [](const std::vector<Marker*>& ms) {
        std::vector<int> v;
        for (auto* m : ms) v.push_back(m->value);
        return v;
    };
    // An object comes before its children, and a child's whole branch before the next child: Root,
    // A, A1, B. With true the inactive ones are included.
    EXPECT_EQ(values(root->GetComponentsInChildren<Marker>(true)), (std::vector<int>{1, 2, 3, 4}));
    // Without the argument inactive objects are left out, which drops 2 and 3.
    EXPECT_EQ(values(root->GetComponentsInChildren<Marker>()), (std::vector<int>{1, 4}));
    EXPECT_EQ(root->GetComponentInChildren<OtherMarker>(), b->GetComponent<OtherMarker>());
    // The search upwards begins at the object itself, so it finds A1's own 3 and not the 2 of its
    // parent.
    EXPECT_EQ(a1->GetComponentInParent<Marker>()->value, 3);
    // GetComponent looks at the object alone; the one on "B" does not count.
    EXPECT_EQ(root->GetComponent<OtherMarker>(), nullptr);
}

TEST_F(ObjectTest, SearchesCoverActiveObjectsOfTheLoadedScenesAndThePersistentOnes) {
    GameObject* inScene = GameObject::Create("InScene");
    inScene->AddComponent<Marker>(1);
    inScene->SetTag("Player");
    GameObject* kept = GameObject::Create("Kept");
    kept->AddComponent<Marker>(2);
    kept->SetTag("Player");
    // Makes it persistent; the searches below list it after the objects of the active scene.
    engine::Object::DontDestroyOnLoad(kept);
    GameObject* off = GameObject::Create("Off");
    off->AddComponent<Marker>(3);
    off->SetTag("Player");
    // It has the same component and tag as the other two, so its being inactive is what keeps it
    // out of the results.
    off->SetActive(false);

    auto found = GameObject::FindObjectsOfType<Marker>();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->value, 1);
    EXPECT_EQ(found[1]->value, 2);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{inScene, kept}));
    EXPECT_EQ(GameObject::Find("Off"), nullptr);
    EXPECT_EQ(GameObject::Find("Kept"), kept);
}

// --- scenes -------------------------------------------------------------------------------

class SceneTest : public testing_support::EngineTest {
protected:
    // The override replaces the fixture's SetUp, so that one is called first. The position in the
    // list is the build index: "First" is 0 and "Second" is 1.
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::SetBuildList({
            {"First", [](engine::Scene&) { GameObject::Create("FirstObject")->AddComponent<Marker>(1); }, 1},
            {"Second", [](engine::Scene&) { GameObject::Create("SecondObject"); }, 3},
        });
    }
};

TEST_F(SceneTest, LoadReplacesTheSceneAtTheEndOfTheFrameAndPersistentObjectsSurvive) {
    SceneManager::LoadScene("First");
    // The call has only asked for the load: the unnamed scene the test starts in is still active
    // until the frame ends.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "");
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    // A Ref turns false when its object is destroyed, so it can be tested after the scene change,
    // where a plain pointer would dangle.
    engine::Ref<GameObject> first(GameObject::Find("FirstObject"));
    ASSERT_TRUE(first);
    engine::Ref<GameObject> kept(GameObject::Create("Kept"));
    engine::Object::DontDestroyOnLoad(kept.get());

    std::vector<std::string> loaded;
    auto id = SceneManager::AddSceneLoaded([&](engine::Scene& s) { loaded.push_back(s.name()); });
    SceneManager::LoadScene(1);
    // Objects of the old scene live on through the rest of the frame in which the load was asked
    // for.
    EXPECT_TRUE(first);
    Frame();
    EXPECT_FALSE(first);
    EXPECT_TRUE(kept);
    EXPECT_NE(GameObject::Find("SecondObject"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Second"}));
    // After removal the callback must stay silent: "First" is loaded once more and the list keeps
    // its single entry.
    SceneManager::RemoveSceneLoaded(id);
    SceneManager::LoadScene("First");
    Frame();
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(SceneTest, AnUnknownSceneIsAnErrorNamingIt) {
    // Caught by hand, since EXPECT_THROW would check the type but not that the message names the
    // scene. The error comes from the call itself, not from the end of the frame.
    try {
        SceneManager::LoadScene("Nowhere");
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"Nowhere\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(SceneManager::LoadSceneAsync("Nowhere"), std::invalid_argument);
    // The build list has two entries, so 7 lies outside it.
    EXPECT_THROW(SceneManager::LoadScene(7), std::invalid_argument);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    auto op = SceneManager::LoadSceneAsync("Second");
    // Set before the first frame, so the load can run up to the point of activation but not past
    // it.
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.3f);  // reading starts with the call
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        Frame();
        seen.push_back(op->progress());
    }
    // From 0.3 it grows by 0.3 a frame and reaches 0.9 after the second; the four frames after
    // that show that it waits there.
    const float expected[] = {0.6f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_FLOAT_EQ(seen[i], expected[i]) << "frame " << i + 1;
    EXPECT_FALSE(op->isDone());
    // The scene's builder has not run yet, so none of its objects exist while the load is held.
    EXPECT_EQ(GameObject::Find("SecondObject"), nullptr);
    op->allowSceneActivation = true;
    // One frame after the permission is enough to activate the scene and finish the operation.
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
}

// --- host messages, random, editing ------------------------------------------------------

class Receiver : public Component {
public:
    // The arguments received, in order of arrival.
    std::vector<std::string> got;
    void Receive(const std::string& arg) { got.push_back(arg); }
    void Refuse(const std::string& arg) { throw std::runtime_error("refused " + arg); }
};

TEST_F(ObjectTest, HostMessagesReachTheNamedActiveObjectOnTheNextFrame) {
    // Messages name their method as text, so the methods have to be registered under those names
    // before they can be found.
    engine::TypeRegistry::Instance()
        .Register<Receiver>("ObjectTestReceiver")
        .Method("Receive", &Receiver::Receive)
        .Method("Refuse", &Receiver::Refuse);
    auto* r = GameObject::Create("AdEmpty")->AddComponent<Receiver>();
    engine::LogCapture capture;
    const std::size_t mark = engine::CaughtErrors::Count();
    // One message for each outcome: delivered, no such object, no such method, and a method that
    // throws.
    engine::HostMessages::Post({"AdEmpty", "Receive", "Reward"});
    engine::HostMessages::Post({"Nobody", "Receive", "x"});
    engine::HostMessages::Post({"AdEmpty", "Unknown", "x"});
    engine::HostMessages::Post({"AdEmpty", "Refuse", "y"});
    // Post has only queued them; delivery happens in the frame below.
    EXPECT_TRUE(r->got.empty());
    Frame();
    EXPECT_EQ(r->got, (std::vector<std::string>{"Reward"}));
    EXPECT_TRUE(capture.Contains("no active object named Nobody"));
    EXPECT_TRUE(capture.Contains("message Unknown dropped: AdEmpty has no method of that name"));
    // A method that throws was found: its error is caught, and nothing says it was missing.
    const auto errors = engine::CaughtErrors::Since(mark);
    // A missing object or method is logged but does not count as an error, so the throwing method
    // accounts for the one entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "refused y");
    EXPECT_FALSE(capture.Contains("message Refuse dropped"));
}

TEST(RandomTest, SeededRunsRepeatAndRangesIncludeBothEnds) {
    engine::Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(engine::Random::Range(0, 3));
    // The same seed must restart the sequence, whatever was drawn since.
    engine::Random::InitState(42);
    std::vector<int> again;
    for (int i = 0; i < 50; ++i) again.push_back(engine::Random::Range(0, 3));
    EXPECT_EQ(first, again);
    // With four equally likely values, 50 draws miss a given one with a chance of 0.75 to the
    // power of 50, less than one in a million. The fixed seed makes the result the same on each
    // run.
    EXPECT_NE(std::find(first.begin(), first.end(), 0), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), 3), first.end());
    for (int i = 0; i < 1000; ++i) {
        const float f = engine::Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        // The small margin allows for float rounding in the length of a point on the surface.
        ASSERT_LE(glm::length(engine::Random::insideUnitSphere()), 1.0f + 1e-6f);
    }
    // Both ends are included, so equal ends are a valid range of one value.
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
}

class Validated : public Component {
public:
    float size = 1;
    // Counts the calls of OnValidate, so a test can tell one call from none or several.
    int validations = 0;
    void OnValidate() override { ++validations; }
};

TEST_F(ObjectTest, EditingAFieldThroughTheRegistryCallsOnValidate) {
    auto& kind = engine::TypeRegistry::Instance().Register<Validated>("ObjectTestValidated").Field("size", &Validated::size);
    (void)kind;
    auto* v = GameObject::Create("V")->AddComponent<Validated>();
    const engine::ComponentKind* k = engine::TypeRegistry::Instance().Find("ObjectTestValidated");
    ASSERT_NE(k, nullptr);
    // Edit writes the field and then reports it through OnValidate; a plain assignment to size
    // would not.
    engine::TypeRegistry::Edit(*v, *k->FindField("size"), 6.5f);
    EXPECT_FLOAT_EQ(v->size, 6.5f);
    // Exactly one: neither adding the component nor reading the field may count as an edit.
    EXPECT_EQ(v->validations, 1);
    // The registry's getter reads the same member that Edit wrote.
    EXPECT_EQ(k->FindField("size")->get(*v).as<float>(), 6.5f);
    // The kind's name is the one it was registered under, not that of the C++ class.
    EXPECT_EQ(v->KindName(), "ObjectTestValidated");
}

}  // namespace

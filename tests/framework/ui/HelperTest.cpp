/*
 * Checks how Helper finds objects and components in a small hierarchy that the fixture rebuilds
 * before each test. Lookups by path start at the root's direct children, while FindChilds gathers
 * components from the whole tree. Failures are compared by exact message text, which the fixture's
 * Message helper takes from the thrown exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/FrameworkFixture.h"
#include "framework/ui/Helper.h"

using engine::GameObject;
using Vesk::Basic::Helper;

namespace {

class Marker : public engine::Component {
public:
    explicit Marker(std::string t = "") : tag(std::move(t)) {}
    std::string tag;
};

// Attached to no object, which gives FindChilds a type with no matches.
class Other : public engine::Component {};

// Root
//   Empty-Dialog (inactive)
//     Text-Dialog [Marker "text"]
//   Button-A [Marker "a1", Marker "a2"]
//     Icon [Marker "icon"]
//   Button-B [Marker "b"]
class HelperTest : public framework_test::FrameworkTest {
protected:
    // Creation order matters: siblings and the two Markers on Button-A are expected back in the
    // order they are added here.
    void SetUp() override {
        FrameworkTest::SetUp();
        root = GameObject::Create("Root");
        GameObject* dialog = GameObject::Create("Empty-Dialog", &root->transform());
        dialog->SetActive(false);
        GameObject::Create("Text-Dialog", &dialog->transform())->AddComponent<Marker>("text");
        GameObject* a = GameObject::Create("Button-A", &root->transform());
        a->AddComponent<Marker>("a1");
        a->AddComponent<Marker>("a2");
        GameObject::Create("Icon", &a->transform())->AddComponent<Marker>("icon");
        GameObject::Create("Button-B", &root->transform())->AddComponent<Marker>("b");
    }
    // Only runtime_error is turned into text; another exception type escapes and fails the test.
    // The fallback text equals no expected message, so a call that doesn't throw fails the
    // comparison too.
    static std::string Message(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "<no error>";
    }
    GameObject* root = nullptr;
};

TEST_F(HelperTest, FindChildFollowsThePathThroughInactiveObjects) {
    GameObject* text = Helper::FindChild(root, "Empty-Dialog/Text-Dialog");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->name(), "Text-Dialog");
    // The untyped lookup answers a missing child with null, whereas the typed one throws, as the
    // failure cases show.
    EXPECT_EQ(Helper::FindChild(root, "Button-A/Missing"), nullptr);
    EXPECT_EQ(Helper::FindChild(root, "Icon"), nullptr);  // not a direct child
    EXPECT_EQ(Helper::FindChild<Marker>(root, "Empty-Dialog/Text-Dialog")->tag, "text");
    // With two Markers on the object, the first one added is returned.
    EXPECT_EQ(Helper::FindChild<Marker>(root, "Button-A")->tag, "a1");
}

struct FailureCase {
    const char* label;
    bool noParent;
    std::string path;
    bool typed;
    std::string message;
};

// A separate fixture keeps the parameter away from HelperTest, whose plain tests have none.
class HelperFailure : public HelperTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HelperFailure, NamesWhatWasWrong) {
    const FailureCase& c = GetParam();
    GameObject* parent = c.noParent ? nullptr : root;
    EXPECT_EQ(Message([&] {
                  if (c.typed)
                      Helper::FindChild<Marker>(parent, c.path);
                  else
                      Helper::FindChild(parent, c.path);
              }),
              c.message);
}

// The typed lookup leaves the path out of its message when the parent is null or the path is
// empty, and includes it when the search itself fails. Empty-Dialog exists but its Marker sits on
// a child, so the last case shows that descendants aren't searched for the component.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelperFailure,
    ::testing::Values(FailureCase{"NoParent", true, "Button-A", false, "FindChild() error! path=Button-A"},
                      FailureCase{"EmptyPath", false, "", false, "FindChild() error! path="},
                      FailureCase{"TypedNoParent", true, "Button-A", true, "FindChild() error!"},
                      FailureCase{"TypedEmptyPath", false, "", true, "FindChild() error!"},
                      FailureCase{"TypedNoChild", false, "Button-C", true, "FindChild() error! path=Button-C"},
                      FailureCase{"TypedNoComponent", false, "Empty-Dialog", true,
                                  "FindChild() error! path=Empty-Dialog"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(HelperTest, FindChildsListsInHierarchyOrderIncludingInactive) {
    std::vector<std::string> tags;
    for (Marker* m : Helper::FindChilds<Marker>(root)) tags.push_back(m->tag);
    // Depth first, with an object's own components before its children's: a1 and a2 precede icon,
    // and Button-B comes last. "text" is listed although its parent is inactive.
    EXPECT_EQ(tags, (std::vector<std::string>{"text", "a1", "a2", "icon", "b"}));
    EXPECT_TRUE(Helper::FindChilds<Other>(root).empty());
    EXPECT_EQ(Message([] { Helper::FindChilds<Marker>(nullptr); }), "FindChilds() error!");
}

}  // namespace

/*
 * Checks the panel system: building the UI root and the registered panels, the layered panel
 * stack, error messages, and resets by Clear or by a scene load. Tests bind recording panels to
 * paths, call Initialize, then push and pop by path and compare the calls the panels noted. That
 * record is shared and TakeCalls empties it, so each test takes it once to drop the set-up calls
 * and again to read the result. Binding only registers a panel; Initialize builds it, and pushing
 * fails before that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/AudioListener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"
#include "framework/core/GameManager.h"
#include "framework/ui/Helper.h"
#include "framework/ui/UISystemStatic.h"
#include "framework/UIFixture.h"

using engine::GameObject;
using framework_test::RecordingPanel;
using Vesk::Basic::BindUIPanelAttribute;
using Vesk::Basic::Helper;
using Vesk::Basic::PanelRegistration;
using Vesk::Basic::UIPaneLLayerType;
using Vesk::Basic::UIPanel;
using Vesk::Basic::UISystemStatic;

namespace {

using Calls = std::vector<std::string>;

// Splits on any run of white space, so "+B +M -B" gives three words and an empty text gives none.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Path("") is the bare prefix, and Stack() uses its length to cut a path down to its tag.
std::string Path(const std::string& tag) { return "UI/Test-" + tag; }

class UISystemStaticTest : public framework_test::UITest {
protected:
    // Panels "B", "M" and "T" on the three layers.
    void BindThree() const {
        BindPanel("B", UIPaneLLayerType::BOTTOM);
        BindPanel("M", UIPaneLLayerType::MID);
        BindPanel("T", UIPaneLLayerType::TOP);
    }
    // Needs an initialised system, because UIRoot() is null without one.
    static GameObject* Root() { return &UISystemStatic::UIRoot()->gameObject(); }
    // The stack from bottom to top, as tags, popping it and pushing it back.
    static std::string Stack() {
        std::vector<UIPanel*> panels;
        while (UIPanel* top = UISystemStatic::GetTopUIPanel()) {
            panels.push_back(top);
            UISystemStatic::PopUIPanel(top->m_uiPrefabPath);
        }
        // Popping yields the panels from top to bottom. They must go back bottom first, since
        // pushing a lower layer after a higher one would close the higher.
        std::reverse(panels.begin(), panels.end());
        std::string out;
        for (UIPanel* p : panels) {
            UISystemStatic::PushUIPanel(p->m_uiPrefabPath);
            out += (out.empty() ? "" : " ") + p->m_uiPrefabPath.substr(Path("").size());
        }
        // Drops the calls caused by the popping and pushing above. A test that wants its own calls
        // must therefore take them before it asks for Stack().
        TakeCalls();
        return out;
    }
    // Returns a fixed text when nothing is thrown, so a missing error shows up as a plain mismatch
    // in the comparison.
    static std::string Message(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<no error>";
    }
    // Gives null for a null panel and for one whose rectangle is gone, so callers can compare the
    // result directly.
    static GameObject* ObjectOf(const UIPanel* panel) {
        engine::RectTransform* rect = panel ? panel->m_rectTran.get() : nullptr;
        return rect ? &rect->gameObject() : nullptr;
    }
    // Also pushes the panel: PushUIPanel returns it, and that is how its canvas group is reached.
    static engine::CanvasGroup* Group(const std::string& tag) {
        UIPanel* panel = UISystemStatic::PushUIPanel(Path(tag));
        return panel->m_canvasGroup.get();
    }
};

TEST_F(UISystemStaticTest, InitializeBuildsTheRootAndEveryPanelHidden) {
    BindThree();
    engine::LogCapture log;
    UISystemStatic::Initialize();
    // The logged text ends with the number of panels built, 3 for the three bindings.
    EXPECT_TRUE(log.Contains("通过反射获取程序集中全体继承UIPanel类对象创建实例缓存个数:3"));
    ASSERT_NE(UISystemStatic::UIRoot(), nullptr);
    ASSERT_NE(UISystemStatic::UICamera(), nullptr);
    EXPECT_EQ(UISystemStatic::UIRoot()->worldCamera(), UISystemStatic::UICamera());
    EXPECT_EQ(UISystemStatic::UICamera()->gameObject().name(), "UICamera");
    // Each panel is set up and hidden before the next one is built, in the order of registration.
    EXPECT_EQ(TakeCalls(), (Calls{"B.InitData", "B.Hide", "M.InitData", "M.Hide", "T.InitData", "T.Hide"}));
    EXPECT_EQ(UISystemStatic::GetTopUIPanel(), nullptr);
    for (const char* layer : {"BOTTOM", "MID", "TOP"}) {
        GameObject* parent = Helper::FindChild(Root(), layer);
        ASSERT_NE(parent, nullptr) << layer;
        ASSERT_EQ(parent->transform().childCount(), 1u) << layer;
        auto* group = parent->transform().GetChild(0).gameObject().GetComponent<engine::CanvasGroup>();
        ASSERT_NE(group, nullptr);
        // Hidden means transparent and closed to input through the canvas group; the panel's
        // object still exists under its layer parent.
        EXPECT_EQ(group->alpha(), 0.0f);
        EXPECT_FALSE(group->interactable());
        EXPECT_FALSE(group->blocksRaycasts());
    }

    UISystemStatic::Initialize();  // already initialised: nothing
    Frame();
    // A second root would bring a second canvas, so a count of one shows that the repeated call
    // built nothing.
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<engine::Canvas>().size(), 1u);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(UISystemStaticTest, TheShippedRootDrawsTheLayersBottomToTopOverTheWholeScreen) {
    UISystemStatic::Initialize();
    engine::Canvas* canvas = UISystemStatic::UIRoot();
    EXPECT_EQ(canvas->renderMode(), engine::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->referenceResolution(), glm::vec2(1920.0f, 1080.0f));
    EXPECT_NE(UISystemStatic::UICamera()->gameObject().GetComponent<engine::AudioListener>(), nullptr);
    const auto layers = Helper::FindChilds<engine::RectTransform>(Root());
    std::vector<std::string> names;
    for (engine::RectTransform* rt : layers) {
        // The search also returns the root's own rectangle, which is not a layer.
        if (rt->gameObject().name() == "UIRoot") continue;
        names.push_back(rt->gameObject().name());
        const engine::Rect r = rt->CanvasRect();
        EXPECT_EQ(r.size(), canvas->size()) << rt->gameObject().name();
    }
    // The order of the names matters as well as the set: it is the order in which the layers are
    // drawn, BOTTOM first and TOP over the others.
    EXPECT_EQ(names, (std::vector<std::string>{"BOTTOM", "MID", "TOP"}));
}

struct StackCase {
    const char* label;
    std::string ops;  // "+B" pushes "UI/Test-B", "-M" pops "UI/Test-M"
    Calls lastCalls;  // what the last operation called on the panels
    std::string stack;
};

class UISystemStaticStack : public UISystemStaticTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(UISystemStaticStack, FollowsTheLayerRules) {
    const StackCase& c = GetParam();
    BindThree();
    UISystemStatic::Initialize();
    const auto ops = Words(c.ops);
    for (const std::string& op : ops) {
        // Emptied before every operation, so that only the calls of the last one are left after
        // the loop.
        TakeCalls();
        if (op[0] == '+')
            UISystemStatic::PushUIPanel(Path(op.substr(1)));
        else
            UISystemStatic::PopUIPanel(Path(op.substr(1)));
    }
    // Must come before Stack(), which empties the record itself.
    EXPECT_EQ(TakeCalls(), c.lastCalls);
    EXPECT_EQ(Stack(), c.stack);
}

// In "+B +T +M" the new panel is on a lower layer than T, so T is hidden and leaves the stack. B
// is then directly beneath M and gets Pause, with no Resume in between, and M is shown. In "+M +M
// +B" the second push only shows M again, so one M is on the stack when B closes it. Popping B
// while M is on top makes no calls and throws nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, UISystemStaticStack,
    ::testing::Values(StackCase{"HigherLayerPausesTheOneBeneath", "+B +M", {"B.Pause", "M.Show"}, "B M"},
                      StackCase{"PushingALowerPanelClosesTheHigher", "+B +M +B", {"M.Hide", "B.Show"}, "B"},
                      StackCase{"PushingTheTopShowsItAgain", "+B +M +M", {"M.Show"}, "B M"},
                      StackCase{"AMidPanelClosesATopOne", "+B +T +M", {"T.Hide", "B.Pause", "M.Show"}, "B M"},
                      StackCase{"OnlyThePanelBeneathIsPaused", "+B +M +T", {"M.Pause", "T.Show"}, "B M T"},
                      StackCase{"SameLayerReplaces", "+M +M +B", {"M.Hide", "B.Show"}, "B"},
                      StackCase{"PopOfTheLastEmptiesTheStack", "+B -B", {"B.Hide"}, ""},
                      StackCase{"PopResumesTheNewTop", "+B +M -M", {"M.Hide", "B.Resume"}, "B"},
                      StackCase{"PopOfAPanelNotOnTopDoesNothing", "+B +M -B", {}, "B M"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(UISystemStaticTest, APausedPanelStaysVisibleButTakesNoInput) {
    BindThree();
    UISystemStatic::Initialize();
    engine::CanvasGroup* bottom = Group("B");
    UISystemStatic::PushUIPanel(Path("M"));
    // B is still drawn and still catches the pointer, but its controls no longer react. Pushing B
    // again closes M and makes B interactable once more.
    EXPECT_EQ(bottom->alpha(), 1.0f);
    EXPECT_FALSE(bottom->interactable());
    EXPECT_TRUE(bottom->blocksRaycasts());
    UISystemStatic::PushUIPanel(Path("B"));
    EXPECT_TRUE(bottom->interactable());
}

struct ErrorCase {
    const char* label;
    bool push;
    std::string path;
    bool pushFirst;  // with "UI/Test-B" on the stack
    std::string message;
};

class UISystemStaticErrors : public UISystemStaticTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(UISystemStaticErrors, NameTheOffendingPathAndChangeNothing) {
    const ErrorCase& c = GetParam();
    BindThree();
    UISystemStatic::Initialize();
    if (c.pushFirst) UISystemStatic::PushUIPanel(Path("B"));
    // Drops the Show call of the preparing push, so any call found below comes from the failing
    // operation.
    TakeCalls();
    EXPECT_EQ(Message([&] {
                  if (c.push)
                      UISystemStatic::PushUIPanel(c.path);
                  else
                      UISystemStatic::PopUIPanel(c.path);
              }),
              c.message);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(Stack(), c.pushFirst ? "B" : "");
}

// The texts are compared exactly, so the spelling "uiPanth" and the name ShowUIPanel in the push
// message are part of what is checked. The path is appended at the end, which leaves an empty path
// with a message ending in "=". Popping a registered panel from an empty stack is an error, unlike
// popping one that is merely not on top.
INSTANTIATE_TEST_SUITE_P(
    Cases, UISystemStaticErrors,
    ::testing::Values(ErrorCase{"PushEmpty", true, "", true, "ShowUIPanel() is error! uiPanth="},
                      ErrorCase{"PushUnregistered", true, "UI/Nope", true, "ShowUIPanel() is error! uiPanth=UI/Nope"},
                      ErrorCase{"PopEmptyStack", false, "UI/Test-B", false, "PopUIPanel() is error! uiPath=UI/Test-B"},
                      ErrorCase{"PopUnregistered", false, "UI/Nope", true, "PopUIPanel() is error! uiPath=UI/Nope"},
                      ErrorCase{"PopEmptyPath", false, "", true, "PopUIPanel() is error! uiPath="}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(UISystemStaticTest, WithoutInitializePanelOperationsFailAndQueriesGiveNone) {
    BindThree();
    // The panels are bound but not yet built, so the message is the same as for an unknown path.
    EXPECT_EQ(Message([] { UISystemStatic::PushUIPanel("UI/Test-B"); }), "ShowUIPanel() is error! uiPanth=UI/Test-B");
    EXPECT_EQ(Message([] { UISystemStatic::PopUIPanel("UI/Test-B"); }), "PopUIPanel() is error! uiPath=UI/Test-B");
    EXPECT_EQ(UISystemStatic::GetTopUIPanel(), nullptr);
    EXPECT_NO_THROW(UISystemStatic::OpenAudioListener(false));
    EXPECT_NO_THROW(UISystemStatic::Clear());
}

TEST_F(UISystemStaticTest, ButtonClicksReportTheButtonNameIncludingButtonsInactiveAtConstruction) {
    BindPanel("B", UIPaneLLayerType::BOTTOM);
    UISystemStatic::Initialize();
    UIPanel* panel = UISystemStatic::PushUIPanel(Path("B"));
    TakeCalls();
    GameObject* root = ObjectOf(panel);
    Helper::FindChild<engine::Button>(root, "Button-Go")->Press();
    GameObject* group = Helper::FindChild(root, "Group");
    // The group was inactive when the panel was built. The click reported afterwards shows that
    // inactive buttons are connected at construction too.
    group->SetActive(true);
    auto* later = Helper::FindChild<engine::Button>(root, "Group/Button-Later");
    later->Press();
    // The handler reads the name at the moment of the press: after the renaming it reports the new
    // name, not the one it had when it was connected.
    later->gameObject().SetName("Button-Renamed");
    later->Press();
    EXPECT_EQ(TakeCalls(), (Calls{"B.Click:Button-Go", "B.Click:Button-Later", "B.Click:Button-Renamed"}));
}

TEST_F(UISystemStaticTest, ASecondBindingOfAPathIsBuiltButNotRegistered) {
    BindPanel("B", UIPaneLLayerType::BOTTOM);
    BindPanel("B", UIPaneLLayerType::BOTTOM);
    UISystemStatic::Initialize();
    EXPECT_EQ(TakeCalls(), (Calls{"B.InitData", "B.Hide", "B.InitData", "B.Hide"}));
    GameObject* bottom = Helper::FindChild(Root(), "BOTTOM");
    // Both bindings leave an object under the layer parent, but the path leads to the first, child
    // 0. The second panel is therefore out of reach for pushing, and Clear makes no calls on it.
    ASSERT_EQ(bottom->transform().childCount(), 2u);
    UIPanel* registered = UISystemStatic::PushUIPanel(Path("B"));
    EXPECT_EQ(ObjectOf(registered), &bottom->transform().GetChild(0).gameObject());
    TakeCalls();
    UISystemStatic::Clear();
    EXPECT_EQ(TakeCalls(), (Calls{"B.Hide", "B.ClearData"}));  // the registered one only
}

TEST_F(UISystemStaticTest, ClearHidesAndClearsEveryPanelThenAllowsAFreshInitialize) {
    BindThree();
    UISystemStatic::Initialize();
    UISystemStatic::PushUIPanel(Path("B"));
    // A Ref turns false when the old root is destroyed, which is checked after a frame has run.
    engine::Ref<GameObject> oldRoot = Root();
    TakeCalls();
    UISystemStatic::Clear();
    // Panels that were not shown, M and T here, are hidden and cleared as well. Each gets Hide
    // before ClearData.
    EXPECT_EQ(TakeCalls(), (Calls{"B.Hide", "B.ClearData", "M.Hide", "M.ClearData", "T.Hide", "T.ClearData"}));
    EXPECT_FALSE(UISystemStatic::IsInitialize());
    EXPECT_EQ(UISystemStatic::GetTopUIPanel(), nullptr);
    EXPECT_THROW(UISystemStatic::PushUIPanel(Path("B")), std::runtime_error);
    Frame();
    EXPECT_FALSE(oldRoot);

    UISystemStatic::Initialize();
    EXPECT_NE(UISystemStatic::UIRoot(), nullptr);
    // Three panels with InitData and Hide each make six calls, so every panel was built again.
    EXPECT_EQ(TakeCalls().size(), 6u);
    EXPECT_NE(UISystemStatic::PushUIPanel(Path("M")), nullptr);
}

// However the scene is left, the panels of a UI root that went with it are not acted on: the
// system forgets them as Clear would, and the next Initialize builds everything anew.
TEST_F(UISystemStaticTest, ASceneLoadThatTakesTheUIRootAwayResetsThePanelSystem) {
    engine::SceneManager::SetBuildList({{"Other", [](engine::Scene&) {}}});
    BindThree();
    UISystemStatic::Initialize();
    UISystemStatic::PushUIPanel(Path("B"));
    engine::SceneManager::LoadScene("Other");
    Frame();
    // Emptied after the load and before IsInitialize(). The Hide and ClearData calls expected
    // below therefore come from that query, which notices that the root is gone and resets the
    // system.
    TakeCalls();

    EXPECT_FALSE(UISystemStatic::IsInitialize());
    EXPECT_EQ(TakeCalls(), (Calls{"B.Hide", "B.ClearData", "M.Hide", "M.ClearData", "T.Hide", "T.ClearData"}));
    EXPECT_EQ(UISystemStatic::GetTopUIPanel(), nullptr);
    EXPECT_EQ(UISystemStatic::UIRoot(), nullptr);
    try {
        UISystemStatic::PushUIPanel(Path("M"));
        ADD_FAILURE() << "pushed a panel of a scene that is gone";
    } catch (const std::runtime_error& e) {
        // The panel was known before the load, yet it now gets the error of an unregistered path,
        // since the reset has emptied the registry.
        EXPECT_EQ(std::string(e.what()), "ShowUIPanel() is error! uiPanth=" + Path("M"));
    }

    UISystemStatic::Initialize();
    ASSERT_NE(UISystemStatic::UIRoot(), nullptr);
    // Drops the calls made while building, so that only the Show of the push is left to compare.
    TakeCalls();
    EXPECT_NE(UISystemStatic::PushUIPanel(Path("M")), nullptr);
    EXPECT_EQ(TakeCalls(), (Calls{"M.Show"}));
}

TEST_F(UISystemStaticTest, APanelTemplateWithoutRectangleStopsTheLaterEntries) {
    BindPanel("B", UIPaneLLayerType::BOTTOM);
    // The template has an object but no RectTransform, which the panel needs. Entries are built in
    // the order B, M, T, so B is finished and usable, M throws, and T is not reached.
    Put("UI/Test-M.prefab", "<Template><Object name=\"Flat\"/></Template>");
    PanelRegistration::Add<RecordingPanel>(BindUIPanelAttribute(UIPaneLLayerType::MID, "UI/Test-M"));
    BindPanel("T", UIPaneLLayerType::TOP);
    EXPECT_EQ(Message([] { UISystemStatic::Initialize(); }), "uiRect is NULL");
    EXPECT_EQ(TakeCalls(), (Calls{"B.InitData", "B.Hide"}));
    EXPECT_NE(UISystemStatic::PushUIPanel(Path("B")), nullptr);
    EXPECT_THROW(UISystemStatic::PushUIPanel(Path("T")), std::runtime_error);
    UISystemStatic::Initialize();  // the failed start counts: nothing until Clear
    // B.Show comes from the push above. The second Initialize added nothing, and neither did the
    // refused push of T.
    EXPECT_EQ(TakeCalls(), (Calls{"B.Show"}));
}

TEST_F(UISystemStaticTest, AMissingPanelTemplateFailsAtInstantiation) {
    // Registered without writing a template, so the failure comes when Initialize tries to
    // instantiate it. T stands later in the table and is not built, which leaves the record empty.
    PanelRegistration::Add<RecordingPanel>(BindUIPanelAttribute(UIPaneLLayerType::MID, "UI/Test-Missing"));
    BindPanel("T", UIPaneLLayerType::TOP);
    EXPECT_EQ(Message([] { UISystemStatic::Initialize(); }), "Instantiate: the template is none");
    EXPECT_TRUE(TakeCalls().empty());
}

struct RootCase {
    const char* label;
    std::string rootTemplate;
    std::string message;
};

class UISystemStaticRoot : public UISystemStaticTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(UISystemStaticRoot, AFaultyRootIsReported) {
    BindPanel("M", UIPaneLLayerType::MID);
    // Written to the overlay, where it takes the place of the shipped UI root.
    Put("UI/UIRoot.prefab", GetParam().rootTemplate);
    EXPECT_EQ(Message([] { UISystemStatic::Initialize(); }), GetParam().message);
}

// Each template lacks one thing that Initialize looks for. NoCamera has a canvas and the MID
// parent, so only the camera can fail. NoLayerParent offers TOP, but the bound panel belongs under
// MID. NoCanvas also lacks a camera, yet the message names the canvas, so the canvas is checked
// first.
INSTANTIATE_TEST_SUITE_P(
    Cases, UISystemStaticRoot,
    ::testing::Values(
        RootCase{"NoCamera",
                 "<Template><Object name=\"UIRoot\"><RectTransform/><Canvas/>"
                 "<Object name=\"MID\"><RectTransform/></Object></Object></Template>",
                 "FindChild() error! path=UICamera"},
        RootCase{"NoLayerParent",
                 "<Template><Object name=\"UIRoot\"><RectTransform/><Canvas/>"
                 "<Object name=\"UICamera\"><Camera/><AudioListener/></Object>"
                 "<Object name=\"TOP\"><RectTransform/></Object></Object></Template>",
                 "FindChild() error! path=MID"},
        RootCase{"NoCanvas", "<Template><Object name=\"UIRoot\"/></Template>",
                 "the UI root \"UI/UIRoot\" has no Canvas on its root object"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(UISystemStaticTest, OpenAudioListenerSwitchesTheUICameraListener) {
    UISystemStatic::Initialize();
    engine::Camera* camera = UISystemStatic::UICamera();
    ASSERT_NE(camera, nullptr);
    engine::AudioListener* listener = camera->gameObject().GetComponent<engine::AudioListener>();
    ASSERT_NE(listener, nullptr);
    // The component stays on the camera and only its enabled flag changes, so the pointer fetched
    // above remains valid for both checks.
    UISystemStatic::OpenAudioListener(false);
    EXPECT_FALSE(listener->enabled());
    UISystemStatic::OpenAudioListener(true);
    EXPECT_TRUE(listener->enabled());
}

TEST_F(UISystemStaticTest, RegistrationRefusesBindingsWithoutALayerParent) {
    EXPECT_THROW(PanelRegistration::Add<RecordingPanel>(BindUIPanelAttribute(UIPaneLLayerType::NOEN, "UI/Test-N")),
                 std::invalid_argument);
    EXPECT_THROW(PanelRegistration::Add<RecordingPanel>(BindUIPanelAttribute(UIPaneLLayerType::MID, "")),
                 std::invalid_argument);
    // A refused binding must leave no entry behind, or a later Initialize would try to build it.
    EXPECT_TRUE(PanelRegistration::Entries().empty());
}

TEST_F(UISystemStaticTest, ShowFirstUiPushesThePanelAndPassesErrorsOn) {
    BindThree();
    UISystemStatic::Initialize();
    Vesk::Basic::GameManager* gm = Vesk::Basic::GameManager::Instance();
    // No frame has run yet, so this works before the GameManager's own start-up. An error goes
    // straight to the caller, which is why Message() can read it.
    gm->SHOW_FIRST_UI(Path("M"));
    EXPECT_EQ(UISystemStatic::GetTopUIPanel()->m_uiPrefabPath, Path("M"));
    EXPECT_EQ(Message([gm] { gm->SHOW_FIRST_UI("UI/Nope"); }), "ShowUIPanel() is error! uiPanth=UI/Nope");
}

}  // namespace

/*
 * Exercises the privacy-information panels in two settings: the 00-Start scene with its own
 * buttons, and small templates written out in the code. The scene tests press buttons by object
 * name, then read panel visibility, text and scrollbar from the live module. Expected texts are
 * loaded through the resource store, so the assets can be reworded without touching most checks.
 * The layout tests take one piece out of a template per case and read what CaughtErrors recorded.
 * That record grows during a test, so a loop must remember the count it started from.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/story/ExtraInfoModule.h"
#include "game/story/SelectionSceneFixture.h"

using engine::CaughtErrors;
using engine::GameObject;
using selection_test::SelectionSceneTest;

namespace {

class ExtraInfoModuleTest : public SelectionSceneTest {
protected:
    void SetUp() override {
        SelectionSceneTest::SetUp();
        Load("00-Start");
    }

    // Looks the instance up on every call, so the helpers below follow whichever module is live at
    // that moment. It throws on null, which turns a missing module into a readable failure instead
    // of a null dereference.
    static ExtraInfoModule& Live() {
        ExtraInfoModule* m = ExtraInfoModule::Instance();
        if (!m) throw std::runtime_error("no live ExtraInfoModule");
        return *m;
    }
    // Reads the panel's own active flag, not whether its parents are active too.
    static bool MenuShown() { return Live().extraInfoPanel()->activeSelf(); }
    static bool TextShown() { return Live().showInfoPanel()->activeSelf(); }
    static std::string Shown() { return Live().txtContent->text(); }
    static engine::Scrollbar& Bar() { return *Live().sbContentScrollbar; }
    static engine::ScrollRect& View() { return *Live().showInfoPanel()->GetComponentInChildren<engine::ScrollRect>(); }
    // A missing asset reads as an empty string, so comparing with this alone cannot tell a missing
    // text from an empty panel.
    static std::string Asset(const std::string& path) {
        auto text = engine::ResourcesStore::Instance().Load<engine::TextAsset>(path);
        return text ? text->text() : "";
    }
};

// One pass per menu button without reopening the menu in between: closing a text has to bring the
// menu back, or the next pass stops at its first check.
TEST_F(ExtraInfoModuleTest, EachMenuButtonShowsItsTextAndClosingGoesBackToTheMenu) {
    struct Case {
        const char* button;
        const char* path;
        const char* heading;
    } cases[] = {
        {"btnPermissionList", "隐私政策清单文本/权限清单", "权限清单"},
        {"btnPersonalInfo", "隐私政策清单文本/个人信息收集", "个人信息收集清单"},
        {"btnInfoList", "隐私政策清单文本/第三方共享个人信息清单", "第三方共享个人信息清单"},
    };
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(TextShown());
    Press("Button-ExtraInfo");
    for (const Case& c : cases) {
        ASSERT_TRUE(MenuShown()) << c.button;
        Press(c.button);
        EXPECT_FALSE(MenuShown()) << c.button;
        EXPECT_TRUE(TextShown()) << c.button;
        EXPECT_EQ(Shown(), Asset(c.path)) << c.button;
        // Searching backwards from position 0 can match only at position 0, so this asks whether
        // the text starts with the heading. It also fails when the panel and the loaded asset are
        // both empty, which the comparison above would accept.
        EXPECT_EQ(Shown().rfind(c.heading, 0), 0u) << c.button << " shows: " << Shown().substr(0, 60);
        // Gives the layout a frame to size the content to the text, so the bar has reacted to it
        // before closing is expected to reset it.
        Frame();
        Press("btnCloseShowInfoPanel");
        EXPECT_TRUE(MenuShown()) << c.button;
        EXPECT_FALSE(TextShown()) << c.button;
        EXPECT_EQ(Shown(), "") << c.button;
        // Value 1 is the top of the text and size 1 a handle that fills the whole bar, as fits a
        // panel whose text has been cleared.
        EXPECT_FLOAT_EQ(Bar().value(), 1.0f) << c.button;
        EXPECT_FLOAT_EQ(Bar().size(), 1.0f) << c.button;
    }
    Press("btnCloseExtraInfoPanel");
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(TextShown());
    EXPECT_EQ(CaughtErrors::Count(), 0u);
}

// The texts share one scrollbar, so a position left by the first would carry over to the second
// unless it is reset in between.
TEST_F(ExtraInfoModuleTest, TextsAreLongEnoughToScrollAndTheNextOneOpensAtTheTop) {
    Press("Button-ExtraInfo");
    Press("btnPersonalInfo");
    Frame();  // the content is sized to its text
    // An assertion, not an expectation: with a text that fits there is nothing to scroll, and the
    // checks after it would prove nothing.
    ASSERT_LT(Bar().size(), 1.0f) << "the text fits without scrolling";
    Bar().SetValue(0);  // read to the end
    Frame();
    // The bar's value reaches the scroll view as its position: 0 is the end of the text, 1 its
    // top. The small tolerance allows for rounding in the layout.
    EXPECT_NEAR(View().verticalNormalizedPosition(), 0.0f, 1e-3f);

    Press("btnCloseShowInfoPanel");
    Press("btnInfoList");
    Frame();
    EXPECT_LT(Bar().size(), 1.0f);
    EXPECT_FLOAT_EQ(Bar().value(), 1.0f);
    EXPECT_NEAR(View().verticalNormalizedPosition(), 1.0f, 1e-3f);
}

// The module is called directly because no button carries this name. A text is opened and closed
// first, so the empty content checked below is what closing left behind.
TEST_F(ExtraInfoModuleTest, ANameWithoutTextAfterClosingShowsTheEmptyTextPanelAndLogs) {
    Press("Button-ExtraInfo");
    Press("btnPermissionList");
    Press("btnCloseShowInfoPanel");
    // Capturing starts after the presses, so the single line counted below can come only from this
    // call.
    engine::LogCapture log;
    Live().OpenShowInfoPanel("btnNoSuchList");
    EXPECT_FALSE(MenuShown());
    EXPECT_TRUE(TextShown());
    EXPECT_EQ(Shown(), "");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::Log::Level::Error);
    EXPECT_EQ(log.Lines()[0].text, "未找到文本");
}

// The pointer taken before leaving the scene is compared with the instance after the return: the
// same module must survive, and the copy that comes with the reloaded scene must not stay beside
// it.
TEST_F(ExtraInfoModuleTest, AfterAGameAndBackTheSceneCopyGoesAndThePrivacyButtonReachesTheLiveModule) {
    ExtraInfoModule* first = &Live();
    ToGameAndBack();
    EXPECT_EQ(ExtraInfoModule::Instance(), first);
    EXPECT_EQ(GameObject::FindObjectsOfType<ExtraInfoModule>().size(), 1u);

    Press("Button-ExtraInfo");
    // Asks the kept pointer rather than the helpers, which shows that the button of the reloaded
    // scene opens the panel of the surviving module.
    EXPECT_TRUE(first->extraInfoPanel()->activeSelf());
    Press("btnInfoList");
    EXPECT_TRUE(first->showInfoPanel()->activeSelf());
    EXPECT_EQ(first->txtContent->text(), Asset("隐私政策清单文本/第三方共享个人信息清单"));
    EXPECT_EQ(CaughtErrors::Count(), 0u);
}

// Differs from an unknown name, which still switches to the empty text panel: here the name is
// known but its asset cannot be loaded, and the panels stay as they were.
TEST_F(ExtraInfoModuleTest, AMissingTextAssetIsAnErrorNamingItAndTheMenuStays) {
    selection_test::TempStore empty;
    // The root is swapped only after SetUp has loaded the scene, so the scene itself is intact and
    // just the later text load fails.
    engine::ResourcesStore::Instance().SetRoot(empty.root());
    Press("Button-ExtraInfo");
    Press("btnPersonalInfo");
    const auto errors = CaughtErrors::Since(0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("隐私政策清单文本/个人信息收集"), std::string::npos) << errors[0].message;
    EXPECT_TRUE(MenuShown());
    EXPECT_FALSE(TextShown());
}

// The module's layout written out small, with one piece taken away per case.
std::string ModuleDocument(const std::string& without) {
    // Yields a part's markup, or nothing when it is the one to leave out. An empty name matches no
    // part and gives the complete layout.
    auto part = [&](const std::string& name, const std::string& xml) { return name == without ? std::string() : xml; };
    // For txtContent only the reference is dropped; the objects it could point to stay in the
    // document. That makes it a case of an unset field, not of a missing child.
    const std::string fields = std::string(R"( btnCloseExtraInfoPanel="#closeMenu" btnCloseShowInfoPanel="#closeText")") +
                               (without == "txtContent" ? "" : R"( txtContent="#content")") +
                               R"( sbContentScrollbar="#bar")";
    // The buttons sit at different depths, btnPersonalInfo one level below the others, so a sound
    // copy needs a lookup that goes beyond direct children.
    return "<Template><Object name=\"Module\"><ExtraInfoModule" + fields + "/>" +
           part("ExtraInfoPanel", "<Object name=\"ExtraInfoPanel\" active=\"false\">" +
                                      std::string(R"(<Object name="btnPermissionList"><RectTransform/><Button/></Object>
                                                     <Object name="Menu"><Object name="btnPersonalInfo"><RectTransform/><Button/></Object></Object>)") +
                                      part("btnInfoList", R"(<Object name="btnInfoList"><RectTransform/><Button/></Object>)") +
                                      "</Object>") +
           part("ShowInfoPanel", R"(<Object name="ShowInfoPanel" active="false">
                                      <Object name="txtContent"><RectTransform/><Text/></Object>
                                      <Object name="Bar"><RectTransform/><Scrollbar/></Object></Object>)") +
           R"(<Object name="Parts">
                <Object name="CloseMenu" id="closeMenu"><RectTransform/><Button/></Object>
                <Object name="CloseText" id="closeText"><RectTransform/><Button/></Object>
                <Object name="Content" id="content"><RectTransform/><Text/></Object>
                <Object name="ScrollBar" id="bar"><RectTransform/><Scrollbar/></Object>
              </Object>)" +
           "</Object></Template>";
}

class ExtraInfoModuleLayoutTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::RegisterUIKinds();
        ExtraInfoModule::RegisterKind();
    }
    // An error raised while the module comes to life is recorded instead of thrown, so the caller
    // gets its object back and has to look in CaughtErrors.
    static GameObject* Make(const std::string& without) {
        return engine::Template::FromText(ModuleDocument(without), "Module.prefab")->Instantiate();
    }
};

TEST_F(ExtraInfoModuleLayoutTest, ABrokenLayoutIsAnErrorNamingThePartAndASoundCopyBecomesLiveAfterIt) {
    struct Case {
        const char* without;
        const char* named;
    } cases[] = {
        {"ExtraInfoPanel", "no child \"ExtraInfoPanel\""},
        {"ShowInfoPanel", "no child \"ShowInfoPanel\""},
        {"btnInfoList", "no button \"btnInfoList\""},
        {"txtContent", "txtContent is not set"},
    };
    for (const Case& c : cases) {
        // Earlier cases have already left their errors: the third case starts at 2 and must see
        // only the one it adds.
        const std::size_t before = CaughtErrors::Count();
        Make(c.without);
        const auto errors = CaughtErrors::Since(before);
        ASSERT_EQ(errors.size(), 1u) << c.without;
        EXPECT_NE(errors[0].message.find(c.named), std::string::npos) << errors[0].message;
        // A broken copy must not claim the live instance, or the sound copy made after the loop
        // could not take it.
        EXPECT_EQ(ExtraInfoModule::Instance(), nullptr) << c.without;
    }
    GameObject* sound = Make("");
    // Four cases left four errors, so an unchanged total means that the sound copy added none.
    EXPECT_EQ(CaughtErrors::Count(), std::size(cases));
    ASSERT_NE(ExtraInfoModule::Instance(), nullptr);
    EXPECT_EQ(&ExtraInfoModule::Instance()->gameObject(), sound);
}

}  // namespace

/*
 * Checks how an Animator steps a list of sprites through the Image on its object, driven by game
 * time, speed and named bool and trigger parameters. Make() builds a ready object in code; the
 * tests then advance time with Run() or Frame() and compare the frame index or the sprite on the
 * image. Two tests build their objects otherwise: one keeps them inactive so that enabling is a
 * separate step, the other reads a document. Faults surface in two ways: a setter or getter throws
 * to its caller, while a fault found on enabling is collected in CaughtErrors.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Sprite.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "HaylowFixture.h"

using engine::Animator;

namespace {

class AnimatorTest : public haylow_test::HaylowTest {
protected:
    // An animator over the four chest frames at 10 frames a second, on an object with an image.
    Animator& Make(const std::string& playWhile = "") {
        engine::GameObject* go = engine::GameObject::Create("Chest");
        m_image = go->AddComponent<engine::Image>();
        auto* anim = go->AddComponent<Animator>();
        std::vector<std::shared_ptr<engine::Sprite>> frames;
        for (int i = 1; i <= 4; ++i)
            frames.push_back(engine::ResourcesStore::Instance().Load<engine::Sprite>("Haylow/Chest/宝箱-" + std::to_string(i)));
        // The two lists share one set of names: a name may stand in one of them, once. The tests
        // below rely on "Shake" being a bool and "Again" a trigger.
        anim->SetBools({"Shake"});
        anim->SetTriggers({"Again"});
        anim->SetFrameRate(10);
        anim->SetPlayWhile(playWhile);
        anim->SetRestartTrigger("Again");
        // The first sprite goes onto the image without waiting for a frame; the first test reads
        // it straight after Make().
        anim->SetFrames(frames);
        return *anim;
    }
    std::string Shown() const { return m_image->sprite() ? m_image->sprite()->name() : "none"; }

    engine::Image* m_image = nullptr;
};

TEST_F(AnimatorTest, FramesAdvanceWithGameTimeTimesSpeed) {
    Animator& a = Make();
    EXPECT_EQ(Shown(), "宝箱-1");
    // The checks fall in the middle of a frame: 0.15 s at 10 frames a second is position 1.5,
    // index 1, so small rounding errors from adding up steps of 0.05 cannot change the index.
    Run(0.15, 0.05);
    EXPECT_EQ(a.currentFrame(), 1);
    EXPECT_EQ(Shown(), "宝箱-2");

    // From position 1.5, 0.1 s at speed 2 adds two frames, giving 3.5 and index 3. The next 0.05 s
    // adds one more: 4.5 wraps over four frames to 0.5, index 0.
    a.SetSpeed(2);
    Run(0.1, 0.05);  // two frames' worth
    EXPECT_EQ(a.currentFrame(), 3);
    Run(0.05, 0.05);
    EXPECT_EQ(a.currentFrame(), 0);  // round again

    engine::Time::SetTimeScale(0);
    Run(1, 0.05);
    EXPECT_EQ(a.currentFrame(), 0);
    engine::Time::SetTimeScale(1);

    // From 0.5, one frame backwards is -0.5, which must wrap to 3.5, index 3. Merely cutting off
    // the fraction would give 0.
    a.SetSpeed(-1);
    Run(0.1, 0.05);
    EXPECT_EQ(a.currentFrame(), 3);  // backwards, wrapping
    a.SetSpeed(0);
    Run(1, 0.05);
    EXPECT_EQ(a.currentFrame(), 3);
}

TEST_F(AnimatorTest, PlayWhileHoldsTheFirstFrameUntilItsBoolIsTrue) {
    Animator& a = Make("Shake");
    Run(0.5, 0.05);
    EXPECT_EQ(a.currentFrame(), 0);
    a.SetBool("Shake", true);
    EXPECT_TRUE(a.GetBool("Shake"));
    // 0.25 s is 2.5 frames, index 2. Had the half second on hold counted too, the position would
    // be 7.5, which wraps to index 3.
    Run(0.25, 0.05);
    EXPECT_EQ(a.currentFrame(), 2);
    a.SetBool("Shake", false);
    // A bool that turns false does not freeze the animation where it is: one frame later it is
    // back at the start.
    Frame(0.05);
    EXPECT_EQ(a.currentFrame(), 0);
    EXPECT_EQ(Shown(), "宝箱-1");
}

TEST_F(AnimatorTest, TheRestartTriggerStartsTheFramesAgainAndIsUsedUp) {
    Animator& a = Make();
    Run(0.25, 0.05);
    ASSERT_EQ(a.currentFrame(), 2);
    // The restart happens inside SetTrigger(): no frame runs before the checks below.
    a.SetTrigger("Again");
    EXPECT_EQ(a.currentFrame(), 0);
    EXPECT_EQ(Shown(), "宝箱-1");
    EXPECT_FALSE(a.GetTrigger("Again"));
}

TEST_F(AnimatorTest, ATriggerStaysSetUntilReset) {
    Animator& a = Make();
    // "Jump" is not the restart trigger, so playing the frames does not use it up.
    a.SetTriggers({"Jump"});
    a.SetTrigger("Jump");
    Run(0.5);
    EXPECT_TRUE(a.GetTrigger("Jump"));
    a.ResetTrigger("Jump");
    EXPECT_FALSE(a.GetTrigger("Jump"));
}

TEST_F(AnimatorTest, UndeclaredParametersAndBadValuesAreRefusedByName) {
    Animator& a = Make();
    // Runs a call and gives the text of its std::invalid_argument, or "no error" if it returns. An
    // exception of another type passes through and fails the test, so the type is checked as well.
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { a.SetBool("Shaek", true); }), "Animator on \"Chest\" has no bool parameter \"Shaek\"");
    // A name declared as the other kind counts as undeclared: "Again" exists, but as a trigger.
    EXPECT_EQ(message([&] { a.GetBool("Again"); }), "Animator on \"Chest\" has no bool parameter \"Again\"");
    EXPECT_EQ(message([&] { a.SetTrigger("Shake"); }), "Animator on \"Chest\" has no trigger parameter \"Shake\"");
    EXPECT_EQ(message([&] { a.SetBools({"A", "A"}); }), "Animator: the bool parameter \"A\" is declared twice");
    EXPECT_EQ(message([&] { a.SetBools({"Again"}); }), "Animator: \"Again\" cannot be both a bool and a trigger parameter");
    EXPECT_EQ(message([&] { a.SetFrameRate(0); }), "Animator frameRate must be a positive number, not 0.000000");
    EXPECT_EQ(message([&] { a.SetSpeed(std::nanf("")); }), "Animator speed must be a finite number");
}

TEST_F(AnimatorTest, FramesWithoutAnImageOrAnUndeclaredPlayWhileFailWhenEnabled) {
    engine::GameObject* go = engine::GameObject::Create("Bare");
    // Inactive before the component is added, so that the faults show when SetActive(true) enables
    // it and not while it is being set up.
    go->SetActive(false);
    auto* a = go->AddComponent<Animator>();
    a->SetFrames({engine::ResourcesStore::Instance().Load<engine::Sprite>("Haylow/Chest/宝箱-1")});
    go->SetActive(true);
    engine::GameObject* other = engine::GameObject::Create("Other");
    other->SetActive(false);
    other->AddComponent<Animator>()->SetPlayWhile("Walk");
    other->SetActive(true);

    // The engine reports both at its boundary.
    const auto errors = engine::CaughtErrors::Since(0);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message, "Animator on \"Bare\" has frames but no Image to show them on");
    EXPECT_EQ(errors[1].message, "Animator on \"Other\" has no bool parameter \"Walk\"");
    Frame();  // and the frames go on without an image to show them on
    EXPECT_EQ(engine::CaughtErrors::Count(), 2u);
}

TEST_F(AnimatorTest, ADocumentDeclaresItsParametersAndFrames) {
    auto t = engine::Template::FromText(R"(<Template>
  <Object name="Chest">
    <Image/>
    <Animator frameRate="4" speed="2" playWhile="Open">
      <bools><Item value="Open"/></bools>
      <triggers><Item value="Hit"/></triggers>
      <frames><Item value="Haylow/Chest/宝箱-1"/><Item value="Haylow/Chest/宝箱-2"/></frames>
    </Animator>
  </Object>
</Template>)",
                                        "Chest.prefab");
    auto* a = t->Instantiate()->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->frames().size(), 2u);
    EXPECT_EQ(a->frameRate(), 4.0f);
    EXPECT_EQ(a->speed(), 2.0f);
    // Declared parameters start out false and unset.
    EXPECT_FALSE(a->GetBool("Open"));
    EXPECT_FALSE(a->GetTrigger("Hit"));
}

}  // namespace

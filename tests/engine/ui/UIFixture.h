/*
 * Gives UI tests a canvas at a known scale, with helpers that build widgets on it and press them.
 * Boxes and buttons are all made from one rectangle helper, and a click is handed to the input
 * system and followed by a frame, so its effects can be checked as soon as the call returns.
 * Layout is given in canvas units with y going up, but pointer positions are screen pixels with y
 * going down.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIKinds.h"
#include "support/EngineFixture.h"

namespace testing_support {

// Compares side by side, so a failure names the value that is off.
inline void ExpectRect(const engine::Rect& got, const engine::Rect& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.width, want.width, tolerance);
    EXPECT_NEAR(got.height, want.height, tolerance);
}

// A 960×540 screen under a canvas with the default 1920×1080 reference, so every canvas unit
// is half a pixel: layout faults that only show under scaling cannot hide.
class UITest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Platform::SetScreenSize(960, 540);
        engine::RegisterUIKinds();
        Eng().AddSystem(&input);
        canvasObject = engine::GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        // The engine was given the address of a fixture member, so it has to let go before the
        // fixture is destroyed.
        Eng().RemoveSystem(&input);
        // A test may have installed a measurer that lived on its own stack; it is dropped before
        // the engine's tear-down runs.
        engine::TextMeasurer::SetCurrent(nullptr);
        EngineTest::TearDown();
        engine::Platform::ResetToDefaults();
    }

    // A rectangle under `parent` (the canvas when null).
    engine::RectTransform* Rect(const std::string& name, engine::GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                                glm::vec2 position, glm::vec2 sizeDelta, glm::vec2 pivot = {0.5f, 0.5f}) {
        engine::GameObject* go = engine::GameObject::Create(name, &(parent ? parent : canvasObject)->transform());
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetPivot(pivot);
        rt->SetAnchoredPosition(position);
        // With both anchors at one point this is the full size. With anchors apart it is added to
        // the span between them: a width of 0 under anchors 0 to 1 is as wide as the parent.
        rt->SetSizeDelta(sizeDelta);
        return rt;
    }
    // A centred image of `size` canvas units at `position` from the parent's centre.
    engine::Image* Box(const std::string& name, engine::GameObject* parent, glm::vec2 position, glm::vec2 size) {
        auto* rt = Rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        return rt->gameObject().AddComponent<engine::Image>();
    }
    engine::Button* ButtonBox(const std::string& name, engine::GameObject* parent, glm::vec2 position, glm::vec2 size,
                              int* clicks) {
        engine::Image* image = Box(name, parent, position, size);
        auto* button = image->gameObject().AddComponent<engine::Button>();
        // The listener keeps the pointer, so the counter must outlive the button.
        button->onClick().AddListener([clicks] { ++*clicks; });
        return button;
    }
    static glm::vec2 Center(const engine::Component& c) {
        // In screen pixels, ready for ClickAt. The component's object must have a RectTransform.
        return c.gameObject().GetComponent<engine::RectTransform>()->ScreenRect().center();
    }
    void ClickAt(glm::vec2 p) {
        input.Click(p);
        Frame();
    }

    engine::UIInput input;
    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace testing_support

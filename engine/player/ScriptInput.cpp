/*
 * Plays the pointer and key commands of a script. A command aimed at an object finds it by path or
 * text, takes a press point from LayoutCheck and asks UIInput what lies there before it clicks, so
 * a press that would land elsewhere is a failed check. Commands given bare coordinates skip that
 * test and convert device pixels to view coordinates instead. Once its input is posted, a command
 * awaits a frame, so the next line runs after that frame.
 */
#include "engine/player/ScriptRunner.h"

#include <SDL.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/platform/Platform.h"
#include "engine/player/LayoutCheck.h"
#include "engine/player/ScriptWords.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"

namespace engine {

using namespace script;

// The pointer and key commands: clicks and taps land only where a player's would.

ScriptTask ScriptRunner::Key(const ScriptLine& l) {
    // Scripts name keys as the window does. SDL's scan-code table gives those names without
    // a keyboard layout, which a headless run has none of.
    const SDL_Scancode code = SDL_GetScancodeFromName(l.args[0].c_str());
    if (code == SDL_SCANCODE_UNKNOWN) throw LineError("no key is named " + Quote(l.args[0]));
    // The lookup ignores case, so the name is read back from the scan code: "escape" in a script
    // is posted as "Escape".
    const std::string name = SDL_GetScancodeName(code);
    // With no second word, press and release are both posted ahead of the same frame. With "down",
    // no release is posted until a later line says "up", which lets keys be held over frames.
    if (l.args.size() == 1) {
        Input::PostKey(name, true);
        Input::PostKey(name, false);
    } else {
        const std::string& how = l.args[1];
        if (how != "down" && how != "up") throw LineError("wants down or up, not " + Quote(how));
        Input::PostKey(name, how == "down");
    }
    co_await Frame();
}

ScriptTask ScriptRunner::Back(const ScriptLine&) {
    Input::PostKey("AC Back", true);
    Input::PostKey("AC Back", false);
    co_await Frame();
}

// The target may be a label inside a button, so the button is looked up through its parents. A
// failed test ends the command before any click is sent and before a frame passes.
ScriptTask ScriptRunner::ClickAt(const ScriptLine& l, GameObject& target) {
    Button* wanted = target.GetComponentInParent<Button>();
    if (!wanted) {
        Fail(l, Quote(target.Path()) + " is not a button");
        co_return;
    }
    const LayoutCheck::Press press = LayoutCheck::PressPoint(target);
    if (!press.fault.empty()) {
        Fail(l, press.fault);
        co_return;
    }
    const glm::vec2 at = press.at;
    Button* reached = UIInput::ButtonAt(at);
    // Comparing buttons rather than graphics lets the press land on any part of the wanted button.
    // Another button, or none at all, means something else would take it.
    if (reached != wanted) {
        Graphic* top = UIInput::GraphicAt(at);
        Fail(l, "the press lands on " + Describe(top ? &top->gameObject() : nullptr));
        co_return;
    }
    if (!wanted->IsInteractable()) {
        Fail(l, Quote(wanted->gameObject().Path()) + " is not interactable");
        co_return;
    }
    Pointer()->Click(at);
    co_await Frame();
}

ScriptTask ScriptRunner::Click(const ScriptLine& l) {
    GameObject* go = FindByPathEnd(l.args[0]);
    if (!go) {
        Fail(l, "no active object at that path");
        co_return;
    }
    co_await ClickAt(l, *go);
}

ScriptTask ScriptRunner::ClickText(const ScriptLine& l) {
    GameObject* found = nullptr;
    // Returning true goes on to the next object and false ends the search, so the first button
    // with exactly this text wins.
    GameObject::ForEachActive([&](GameObject& go) {
        if (!go.GetComponent<Button>()) return true;
        for (Text* t : go.GetComponentsInChildren<Text>())
            if (t->text() == l.args[0]) {
                found = &go;
                return false;
            }
        return true;
    });
    if (!found) {
        Fail(l, "no active button shows that text");
        co_return;
    }
    co_await ClickAt(l, *found);
}

ScriptTask ScriptRunner::Tap(const ScriptLine& l) {
    if (l.args.size() == 2) {
        // A pixel of the screen as the player sees it, bars and all.
        glm::vec2 at{static_cast<float>(Seconds(l.args[0])), static_cast<float>(Seconds(l.args[1]))};
        Platform::DeviceToView(at.x, at.y);
        co_await PressAt(at);
        co_return;
    }
    GameObject* target = FindByPathEnd(l.args[0]);
    if (!target) {
        Fail(l, "no active object at that path");
        co_return;
    }
    const LayoutCheck::Press press = LayoutCheck::PressPoint(*target);
    if (!press.fault.empty()) {
        Fail(l, press.fault);
        co_return;
    }
    // The press must reach the target, something of its own, or what it is part of (a label
    // that lets presses through to its button): a covering graphic would take it.
    const Graphic* top = UIInput::GraphicAt(press.at);
    const bool reaches =
        top && (top->transform().IsChildOf(target->transform()) || target->transform().IsChildOf(top->transform()));
    if (!reaches) {
        Fail(l, "the press lands on " + Describe(top ? &top->gameObject() : nullptr));
        co_return;
    }
    co_await PressAt(press.at);
}

ScriptTask ScriptRunner::PointerAt(const ScriptLine& l) {
    const std::string& how = l.args[0];
    // A wrong word is refused before the pointer is touched. Each accepted line takes one frame,
    // so down, move and up play as a drag over three frames.
    if (how != "down" && how != "move" && how != "up") throw LineError("wants down, move or up, not " + Quote(how));
    glm::vec2 at{static_cast<float>(Seconds(l.args[1])), static_cast<float>(Seconds(l.args[2]))};
    Platform::DeviceToView(at.x, at.y);
    UIInput* input = Pointer();
    if (how == "down") input->PointerDown(at);
    else if (how == "move") input->PointerMove(at);
    else input->PointerUp(at);
    co_await Frame();
}

// Clicks without looking at what lies there; a caller that cares must test the point first, as Tap
// does for a path.
ScriptTask ScriptRunner::PressAt(glm::vec2 at) {
    Pointer()->Click(at);
    co_await Frame();
}

}  // namespace engine

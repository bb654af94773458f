/*
 * Checks what is on the screen and writes out pictures and text dumps of it. The checks find their
 * objects by path, leave the geometry and contrast work to LayoutCheck, and turn its answer into
 * Pass or Fail. Requests that cannot be judged, such as an object without a rectangle or a host
 * that cannot draw, throw LineError, which RunLine turns into a script error naming the line. Dump
 * and Screenshot only produce output and count no check.
 */
#include "engine/player/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/player/LayoutCheck.h"
#include "engine/player/ScriptWords.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

using namespace script;

// The checks of what the screen shows (on screen, overlaps, the whole layout), screenshots
// and dumps of the tree.

void ScriptRunner::ExpectOnScreen(const ScriptLine& l) {
    GameObject* go = FindByPathEnd(l.args[0]);
    if (!go) {
        Fail(l, "no active object at that path");
        return;
    }
    const float margin = l.args.size() > 1 ? static_cast<float>(Seconds(l.args[1])) : 0.0f;
    const std::string fault = LayoutCheck::OffScreenFault(*go, margin);
    if (fault.empty())
        Pass();
    else
        Fail(l, fault);
}

void ScriptRunner::ExpectNoOverlap(const ScriptLine& l) {
    GameObject* a = FindByPathEnd(l.args[0]);
    GameObject* b = FindByPathEnd(l.args[1]);
    if (!a || !b) {
        // Names the path that was not found, or the first one if both are missing.
        Fail(l, "no active object at " + Quote(l.args[a ? 1 : 0]));
        return;
    }
    const auto ra = LayoutCheck::VisibleRect(*a);
    const auto rb = LayoutCheck::VisibleRect(*b);
    // No rectangle means there is nothing to compare, so this ends the script as an error rather
    // than a failed check.
    if (!ra || !rb) throw LineError(Quote((ra ? b : a)->Path()) + " has no rectangle");
    if (!ra->Overlaps(*rb)) {
        Pass();
        return;
    }
    const Rect common = ra->Intersect(*rb);
    // Sizes are rounded up so that a sliver never reads as zero: an overlap of 12.2 by 0.3 is
    // reported as 13×1 px.
    Fail(l, "they overlap by " + std::to_string(static_cast<int>(std::ceil(common.width))) + "×" +
                std::to_string(static_cast<int>(std::ceil(common.height))) + " px");
}

void ScriptRunner::ExpectLayout(const ScriptLine& l) {
    if (!m_host.drawWithoutText) throw LineError("this run cannot draw frames");
    const LayoutCheck::Report report = LayoutCheck::CheckView(m_host.drawWithoutText());
    // Printed ahead of the verdict, so the figures appear for a failing layout as well.
    std::printf("layout: %d controls", report.controls);
    if (!report.lowestContrastAt.empty())
        std::printf(", lowest contrast %.2f : 1 at %s", report.lowestContrast, Quote(report.lowestContrastAt).c_str());
    std::printf("\n");
    std::fflush(stdout);
    // An empty screen could have no faults to report, so it is failed here before the fault list
    // can pass it.
    if (report.controls == 0) {
        Fail(l, "no button or label is shown");
        return;
    }
    if (report.faults.empty()) {
        Pass();
        return;
    }
    std::string seen;
    for (const std::string& f : report.faults) seen += (seen.empty() ? "" : "; ") + f;
    Fail(l, seen);
}

void ScriptRunner::Screenshot(const ScriptLine& l) {
    if (!m_host.screenshot) throw LineError("this run cannot take screenshots");
    m_host.screenshot(l.args[0]);
}

void ScriptRunner::Dump(const ScriptLine& l) {
    GameObject* from = nullptr;
    if (!l.args.empty()) {
        from = FindByPathEnd(l.args[0]);
        if (!from) throw LineError("no active object at " + Quote(l.args[0]));
    }
    // Built once, so all objects in the dump are judged visible or hidden against the same draw
    // list.
    const auto drawn = UIDrawList::Build();
    auto line = [&](GameObject& go, int depth) {
        // Two spaces for each level: an object at depth 2 is indented by four.
        std::string s(static_cast<std::size_t>(depth) * 2, ' ');
        s += go.name();
        if (Text* t = go.GetComponent<Text>()) s += " text=" + Quote(t->text());
        if (Image* i = go.GetComponent<Image>()) s += " sprite=" + (i->sprite() ? i->sprite()->path() : std::string("none"));
        // Objects without a RectTransform get neither word, as they have no place in the UI
        // layout.
        if (go.GetComponent<RectTransform>()) s += IsVisible(go, drawn) ? " visible" : " hidden";
        if (Button* b = go.GetComponent<Button>()) s += b->IsInteractable() ? " interactable" : " not-interactable";
        std::printf("%s\n", s.c_str());
    };
    // A std::function, because the lambda has to call itself by name for the children.
    std::function<void(GameObject&, int)> walk = [&](GameObject& go, int depth) {
        line(go, depth);
        for (std::size_t i = 0; i < go.transform().childCount(); ++i) {
            GameObject& child = go.transform().GetChild(i).gameObject();
            // An inactive child is left out together with all that is below it.
            if (child.activeInHierarchy()) walk(child, depth + 1);
        }
    };
    // A named object starts at depth 0. Without one, roots start at depth 1 to sit under their
    // scene's heading.
    if (from) {
        walk(*from, 0);
    } else {
        for (Scene* s : SceneManager::LoadedScenes()) {
            std::printf("[%s]\n", s->name().c_str());
            for (GameObject* root : s->GetRootGameObjects())
                if (root->activeInHierarchy()) walk(*root, 1);
        }
    }
    std::fflush(stdout);
}

}  // namespace engine

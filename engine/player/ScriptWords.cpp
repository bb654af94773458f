/*
 * Turns the words of a script line into values and looks up what the run shows on screen. The
 * parsers accept a word only if all of it converts and otherwise throw LineError, so a command
 * never goes on with a half-read argument. The visibility checks walk UI draw items, which makes
 * alpha and drawing count, not mere existence in the scene.
 */
#include "engine/player/ScriptWords.h"

#include <charconv>
#include <cmath>

#include "engine/core/CharConv.h"
#include "engine/core/GameObject.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/RecordingHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"

namespace engine::script {

bool YesNo(const std::string& word) {
    if (word == "yes") return true;
    if (word == "no") return false;
    throw LineError("wants yes or no, not \"" + word + "\"");
}

double Seconds(const std::string& word) {
    double v = 0;
    auto [p, ec] = FromChars(word.data(), word.data() + word.size(), v);
    // Comparing p with the word's end rejects trailing characters: "1.5s" stops at the "s" and
    // throws. NaN needs the isfinite test, since v < 0 is false for it.
    if (ec != std::errc() || p != word.data() + word.size() || !std::isfinite(v) || v < 0)
        throw LineError("wants a number of 0 or more, not \"" + word + "\"");
    return v;
}

long long Count(const std::string& word) {
    long long v = 0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // "2.5" stops at the point and throws; an empty word or one too large for long long sets ec.
    if (ec != std::errc() || p != word.data() + word.size() || v < 0)
        throw LineError("wants a whole number of 0 or more, not \"" + word + "\"");
    return v;
}

double Number(const std::string& word) {
    double v = 0;
    auto [p, ec] = FromChars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || p != word.data() + word.size() || !std::isfinite(v))
        throw LineError("wants a number, not \"" + word + "\"");
    return v;
}

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // A line break becomes two characters, backslash and n, which keeps the quoted word on one
        // line.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // Empty names are kept: "a//b" gives "a", "", "b", and an empty path gives one empty name.
        names.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return names;
}

RecordingHost* Recording() { return dynamic_cast<RecordingHost*>(&Host::Current()); }

UIInput* Pointer() {
    if (UIInput* input = UIInput::Current()) return input;
    throw LineError("no pointer input in this run");
}

Text* LabelOf(GameObject& go) {
    if (auto* t = go.GetComponent<Text>()) return t;
    return go.GetComponentInChildren<Text>();
}

bool IsVisible(GameObject& go, const std::vector<UIDrawItem>& drawn) {
    if (CanvasGroup::EffectiveAlpha(go) <= 0) return false;
    for (const UIDrawItem& item : drawn) {
        // A transparent item doesn't settle the answer; a later one below the object still can.
        if (item.color.a <= 0) continue;
        if (item.graphic->transform().IsChildOf(go.transform())) return true;
    }
    return false;
}

const Text* ShownLabel(const std::function<bool(const std::string&)>& matches) {
    for (const UIDrawItem& item : UIDrawList::Build()) {
        const auto* t = dynamic_cast<const Text*>(item.graphic);
        // The predicate sees only labels with some alpha; with several matches, draw-list order
        // decides.
        if (t && item.color.a > 0 && matches(t->text())) return t;
    }
    return nullptr;
}

std::string Describe(GameObject* go) { return go ? Quote(go->Path()) : std::string("nothing"); }

}  // namespace engine::script

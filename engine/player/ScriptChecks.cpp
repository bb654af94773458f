/*
 * Carries out the expectation commands of a play script, comparing what the scenes, the UI, the
 * host, the log, the preferences and the sound device hold at that moment with the words of the
 * script line. Each check ends in one Pass or one Fail that says what was seen instead, unless a
 * helper or a missing recording host throws first. Arguments are indexed mostly without looking at
 * their count, so the caller must already have made sure of it. Checks on the log, errors, host
 * calls and played sounds look only at what came after a stored mark and then move it to the end,
 * so their order in a script matters.
 */
#include "engine/player/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Sprite.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/RecordingHost.h"
#include "engine/player/ScriptWords.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

using namespace script;

// The checks of what the scenes hold and what the run did: objects, texts, sprites, sounds,
// host calls, errors, the log, preferences and quitting.

void ScriptRunner::ExpectActive(const ScriptLine& l) {
    const bool want = YesNo(l.args[1]);
    // A path that finds nothing counts as inactive, so a check that wants "no" also passes for an
    // object that doesn't exist or a mistyped path.
    const bool active = FindByPathEnd(l.args[0]) != nullptr;
    if (active == want)
        Pass();
    else
        Fail(l, active ? "it is active" : "no active object at that path");
}

void ScriptRunner::ExpectPosition(const ScriptLine& l) {
    const glm::vec3 want(Number(l.args[1]), Number(l.args[2]), Number(l.args[3]));
    const double tolerance = Seconds(l.args[4]);
    GameObject* go = FindByPathEnd(l.args[0]);
    if (!go) {
        Fail(l, "no active object at that path");
        return;
    }
    const glm::vec3 at = go->transform().position();
    // The tolerance is a straight-line distance, not one per axis, and its limit is included: an
    // object off by 3 in x and 4 in y is 5 away, which passes with 5 and fails with 4.
    if (glm::length(at - want) <= tolerance) {
        Pass();
        return;
    }
    char seen[128];
    std::snprintf(seen, sizeof seen, "it is at %g %g %g, %g away", at.x, at.y, at.z, glm::length(at - want));
    Fail(l, seen);
}

void ScriptRunner::ExpectAnimator(const ScriptLine& l) {
    const bool want = YesNo(l.args[2]);
    GameObject* go = FindByPathEnd(l.args[0]);
    // The lookup keeps null through both steps, so the failure below can tell a missing object
    // from one without the component. Either one fails the check even when the wanted value is
    // "no".
    Animator* animator = go ? go->GetComponent<Animator>() : nullptr;
    if (!animator) {
        Fail(l, go ? "it has no animator" : "no active object at that path");
        return;
    }
    const std::string& name = l.args[1];
    const auto& bools = animator->bools();
    // A bool reads as it stands; a trigger as set until something uses it up. An undeclared
    // name is the animator's own error, which stops the script naming it.
    const bool isBool = std::find(bools.begin(), bools.end(), name) != bools.end();
    const bool value = isBool ? animator->GetBool(name) : animator->GetTrigger(name);
    if (value == want)
        Pass();
    else
        Fail(l, std::string(isBool ? "the bool is " : "the trigger is ") + (value ? (isBool ? "true" : "set") : (isBool ? "false" : "not set")));
}

void ScriptRunner::ExpectLogContains(const ScriptLine& l) {
    const auto lines = Log::WrittenSince(m_logMark);
    // The mark moves whether or not a line matches, and past lines after the match too. With "a"
    // and "b" logged, a check for "a" passes and a following check for "b" no longer sees its
    // line.
    m_logMark = Log::WrittenCount();
    for (const std::string& line : lines)
        if (line.find(l.args[0]) != std::string::npos) {
            Pass();
            return;
        }
    std::string seen;
    // Starts at the last five lines: 8 lines start at index 3. The size is unsigned, so
    // subtracting 5 from a shorter list would wrap round to a huge index; such a list starts at 0.
    for (std::size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i)
        seen += (seen.empty() ? "" : "; ") + Quote(lines[i]);
    Fail(l, lines.empty() ? "nothing was logged" : "the last lines logged: " + seen);
}

// Looks for one call among those made since the last host check. It shares its mark with
// ExpectNoHostCall, so either check uses up the calls for both.
void ScriptRunner::ExpectHostCall(const ScriptLine& l) {
    RecordingHost* host = Recording();
    if (!host) throw LineError("the host records no calls (use host recording or simulated)");
    const auto& calls = host->calls();
    std::string seen;
    for (std::size_t i = m_hostCallMark; i < calls.size(); ++i) {
        const HostCall& c = calls[i];
        // With only a method name in the script, a call matches whatever its argument. With a
        // second word, the call must carry an argument equal to it, and a call without one doesn't
        // match.
        const bool match = c.method == l.args[0] && (l.args.size() < 2 || (c.arg && *c.arg == l.args[1]));
        if (match) {
            // Jumps to the end of the list rather than just past the match, so calls made after
            // the matching one are used up too.
            m_hostCallMark = calls.size();
            Pass();
            return;
        }
        seen += (seen.empty() ? "" : ", ") + c.method + (c.arg ? "(" + Quote(*c.arg) + ")" : "");
    }
    m_hostCallMark = calls.size();
    Fail(l, seen.empty() ? "no host call" : "host calls: " + seen);
}

void ScriptRunner::ExpectNoHostCall(const ScriptLine& l) {
    RecordingHost* host = Recording();
    if (!host) throw LineError("the host records no calls (use host recording or simulated)");
    const auto& calls = host->calls();
    std::string seen;
    // Every call since the mark is gathered, whatever its method, and an empty text afterwards
    // stands for no calls at all.
    for (std::size_t i = m_hostCallMark; i < calls.size(); ++i)
        seen += (seen.empty() ? "" : ", ") + calls[i].method + (calls[i].arg ? "(" + Quote(*calls[i].arg) + ")" : "");
    m_hostCallMark = calls.size();
    if (seen.empty())
        Pass();
    else
        Fail(l, "host calls: " + seen);
}

void ScriptRunner::ExpectError(const ScriptLine& l) {
    const auto errors = CaughtErrors::Since(m_errorMark);
    // Moved before the search, so one expected error also clears the others caught in the same
    // stretch: an ExpectNoError right after it sees only newer ones.
    m_errorMark = CaughtErrors::Count();
    std::string seen;
    for (const auto& e : errors) {
        if (e.message.find(l.args[0]) != std::string::npos) {
            Pass();
            return;
        }
        seen += (seen.empty() ? "" : "; ") + Quote(e.message);
    }
    Fail(l, seen.empty() ? "no error" : "errors: " + seen);
}

// Passes only if nothing was caught since the last error check of either kind. Moving the mark on
// failure too keeps the same errors from failing the next check again.
void ScriptRunner::ExpectNoError(const ScriptLine& l) {
    const auto errors = CaughtErrors::Since(m_errorMark);
    m_errorMark = CaughtErrors::Count();
    if (errors.empty()) {
        Pass();
        return;
    }
    std::string seen;
    for (const auto& e : errors) seen += (seen.empty() ? "" : "; ") + Quote(e.message) + " in " + e.where;
    Fail(l, "errors: " + seen);
}

void ScriptRunner::ExpectTimeScale(const ScriptLine& l) {
    const double want = Seconds(l.args[0]);
    const float now = Time::timeScale();
    // The scale is a float and the wanted value a double, so 0.1 differs between them by about
    // 1.5e-9; an exact comparison would fail there.
    if (std::fabs(now - want) < 1e-6)
        Pass();
    else
        Fail(l, "the time scale is " + std::to_string(now));
}

// Compares the stored value as text, whatever its type, so the script's word must be written the
// way the value is printed here.
void ScriptRunner::ExpectPref(const ScriptLine& l) {
    const std::string& key = l.args[0];
    if (!PlayerPrefs::HasKey(key)) {
        Fail(l, "no preference " + Quote(key));
        return;
    }
    // A reading of the wrong type gives the default back, so two different defaults tell
    // which type the value was stored as.
    std::string seen;
    // A stored integer 7 reads 7 with both defaults and is taken as an integer. A stored string
    // reads 0 and then 1, fails the float test in the same way, and falls through to the string
    // reading.
    if (PlayerPrefs::GetInt(key, 0) == PlayerPrefs::GetInt(key, 1)) {
        seen = std::to_string(PlayerPrefs::GetInt(key));
    } else if (PlayerPrefs::GetFloat(key, 0.0f) == PlayerPrefs::GetFloat(key, 1.0f)) {
        // A stream prints six significant digits without trailing zeros, so 0.5 reads "0.5" where
        // std::to_string would give "0.500000", and 1234567 reads "1.23457e+06".
        std::ostringstream f;
        f << PlayerPrefs::GetFloat(key);
        seen = f.str();
    } else {
        seen = PlayerPrefs::GetString(key);
    }
    if (seen == l.args[1])
        Pass();
    else
        Fail(l, "the preference reads " + Quote(seen));
}

void ScriptRunner::ExpectQuit(const ScriptLine& l) {
    const bool quit = Platform::quitRequested();
    if (quit == YesNo(l.args[0]))
        Pass();
    else
        Fail(l, quit ? "the game has quit" : "the game has not quit");
}

void ScriptRunner::ExpectText(const ScriptLine& l) {
    GameObject* go = FindByPathEnd(l.args[0]);
    Text* label = go ? LabelOf(*go) : nullptr;
    if (!label) {
        Fail(l, go ? "it has no text label" : "no active object at that path");
        return;
    }
    // The whole text must be equal, including case, blanks and line breaks; ExpectTextContains
    // accepts a part of it.
    if (label->text() == l.args[1])
        Pass();
    else
        Fail(l, "it shows " + Quote(label->text()));
}

void ScriptRunner::ExpectTextContains(const ScriptLine& l) {
    GameObject* go = FindByPathEnd(l.args[0]);
    Text* label = go ? LabelOf(*go) : nullptr;
    if (!label) {
        Fail(l, go ? "it has no text label" : "no active object at that path");
        return;
    }
    if (label->text().find(l.args[1]) != std::string::npos)
        Pass();
    else
        Fail(l, "it shows " + Quote(label->text()));
}

void ScriptRunner::ExpectShownText(const ScriptLine& l) {
    const bool want = YesNo(l.args[1]);
    // No path is given here: the search goes by the text alone, and the path of the label found
    // serves only the failure message. When "no" is wanted, finding no label is the pass.
    const Text* shown = ShownLabel([&](const std::string& text) { return text == l.args[0]; });
    if ((shown != nullptr) == want)
        Pass();
    else
        Fail(l, shown ? "shown by " + Quote(shown->gameObject().Path()) : "no visible label shows it");
}

void ScriptRunner::ExpectShownTextContains(const ScriptLine& l) {
    const bool want = YesNo(l.args[1]);
    const Text* shown = ShownLabel([&](const std::string& text) { return text.find(l.args[0]) != std::string::npos; });
    if ((shown != nullptr) == want)
        Pass();
    else
        Fail(l, shown ? "shown by " + Quote(shown->gameObject().Path()) + ": " + Quote(shown->text())
                      : "no visible label shows it");
}

void ScriptRunner::ExpectVisible(const ScriptLine& l) {
    const bool want = YesNo(l.args[1]);
    GameObject* go = FindByPathEnd(l.args[0]);
    // The draw list is built afresh for this check, and only once the object is found. A missing
    // object counts as not visible, so wanting "no" passes for it.
    const bool visible = go && IsVisible(*go, UIDrawList::Build());
    if (visible == want)
        Pass();
    else
        Fail(l, visible ? "it is visible" : go ? "it is not drawn (alpha 0, masked or nothing to draw)"
                                               : "no active object at that path");
}

void ScriptRunner::ExpectInteractable(const ScriptLine& l) {
    const bool want = YesNo(l.args[1]);
    GameObject* go = FindByPathEnd(l.args[0]);
    // Unlike ExpectActive and ExpectVisible, a missing object fails here even when "no" is wanted.
    if (!go) {
        Fail(l, "no active object at that path");
        return;
    }
    Button* b = go->GetComponent<Button>();
    // A button answers for itself; an object without one is judged by the canvas groups' effective
    // setting for it.
    const bool interactable = b ? b->IsInteractable() : CanvasGroup::EffectiveInteractable(*go);
    if (interactable == want)
        Pass();
    else
        Fail(l, interactable ? "it is interactable" : "it is not interactable");
}

void ScriptRunner::ExpectSprite(const ScriptLine& l) {
    GameObject* go = FindByPathEnd(l.args[0]);
    Image* image = go ? go->GetComponent<Image>() : nullptr;
    if (!image) {
        Fail(l, go ? "it has no image" : "no active object at that path");
        return;
    }
    // An image without a sprite reads as "none", so a script can check for an empty image with
    // that word.
    const std::string shown = image->sprite() ? image->sprite()->path() : "none";
    if (shown == l.args[1])
        Pass();
    else
        Fail(l, "its sprite is " + Quote(shown));
}

// Asks which sources play the clip right now; a sound that has already finished is found by
// ExpectPlayed instead.
void ScriptRunner::ExpectPlaying(const ScriptLine& l) {
    for (AudioSource* s : AudioSource::Live())
        if (s->IsPlayingClip(l.args[0])) {
            Pass();
            return;
        }
    Fail(l, "no audio player plays it");
}

void ScriptRunner::ExpectNotPlaying(const ScriptLine& l) {
    for (AudioSource* s : AudioSource::Live())
        if (s->IsPlayingClip(l.args[0])) {
            Fail(l, "played by " + Quote(s->gameObject().Path()));
            return;
        }
    Pass();
}

void ScriptRunner::ExpectPlayed(const ScriptLine& l) {
    const auto& events = AudioDevice::Current().events();
    std::string seen;
    bool found = false;
    for (std::size_t i = std::min(m_playedMark, events.size()); i < events.size(); ++i) {
        const AudioEvent& e = events[i];
        // Stop events carry no new sound, so a stretch holding only stops is reported as nothing
        // played.
        if (e.kind == AudioEvent::Kind::Stop) continue;
        if (e.clipPath == l.args[0]) found = true;
        seen += (seen.empty() ? "" : ", ") + Quote(e.clipPath);
    }
    // Uses up all the events so far, found or not: two sounds started in the same stretch can't be
    // confirmed by two checks in a row.
    m_playedMark = events.size();
    if (found)
        Pass();
    else
        Fail(l, seen.empty() ? "nothing was played" : "played: " + seen);
}

}  // namespace engine

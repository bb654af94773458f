/*
 * Keeps declared bool and trigger tables and turns elapsed game time into the sprite shown on the
 * object's Image. Update advances a fractional phase, takes its whole part as the frame index and
 * calls Show only when that index changes. The names in playWhile and restartTrigger are checked
 * against the tables when the component is enabled, so the parameters must be declared by then.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/AssetField.h"
#include "engine/assets/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"

namespace engine {

// Builds a complete new table before the caller assigns it, so a rejected list leaves the old
// parameters as they were. Redeclaring puts every value back to false. The other table holds the
// opposite kind, which keeps one name from being both.
Animator::Table Animator::Declare(const std::vector<std::string>& names, const Table& other, const char* what) {
    Table table;
    for (const std::string& name : names) {
        if (name.empty()) throw std::invalid_argument(std::string("Animator: a ") + what + " parameter needs a name");
        if (other.contains(name))
            throw std::invalid_argument("Animator: \"" + name + "\" cannot be both a bool and a trigger parameter");
        if (!table.emplace(name, false).second)
            throw std::invalid_argument(std::string("Animator: the ") + what + " parameter \"" + name + "\" is declared twice");
    }
    return table;
}

// T deduces to a const table in the getters and a mutable one in the setters, so one lookup serves
// both and returns a reference to the entry itself.
template <class T>
auto& Animator::Parameter(T& table, std::string_view name, const char* what) const {
    const auto it = table.find(name);
    if (it == table.end())
        throw std::invalid_argument("Animator on \"" + gameObject().Path() + "\" has no " + what + " parameter \"" +
                                    std::string(name) + "\"");
    return it->second;
}

bool Animator::GetBool(std::string_view name) const { return Parameter(m_bools, name, "bool"); }
void Animator::SetBool(std::string_view name, bool value) { Parameter(m_bools, name, "bool") = value; }
bool Animator::GetTrigger(std::string_view name) const { return Parameter(m_triggers, name, "trigger"); }

void Animator::SetTrigger(const std::string& name) {
    Parameter(m_triggers, name, "trigger") = true;
    if (name != m_restartTrigger) return;
    // Used up here rather than on the next frame, so a trigger set twice before a frame still
    // restarts only once, as one press should.
    m_triggers[name] = false;
    m_phase = 0.0;
    if (isActiveAndEnabled()) Show(0);
}

void Animator::ResetTrigger(const std::string& name) { Parameter(m_triggers, name, "trigger") = false; }

void Animator::SetBools(std::vector<std::string> names) {
    // Declare reads the names, so it has to run before they are moved away.
    m_bools = Declare(names, m_triggers, "bool");
    m_boolNames = std::move(names);
}

void Animator::SetTriggers(std::vector<std::string> names) {
    m_triggers = Declare(names, m_bools, "trigger");
    m_triggerNames = std::move(names);
}

void Animator::SetSpeed(float speed) {
    // A NaN would otherwise stay in m_phase through every later Update.
    if (!std::isfinite(speed)) throw std::invalid_argument("Animator speed must be a finite number");
    m_speed = speed;
}

void Animator::SetFrames(std::vector<std::shared_ptr<Sprite>> frames) {
    m_frames = std::move(frames);
    m_phase = 0.0;
    m_frame = 0;
    // While disabled nothing is drawn here; OnEnable shows the current frame later.
    if (isActiveAndEnabled()) Show(0);
}

void Animator::SetFrameRate(float framesPerSecond) {
    if (!std::isfinite(framesPerSecond) || framesPerSecond <= 0)
        throw std::invalid_argument("Animator frameRate must be a positive number, not " + std::to_string(framesPerSecond));
    m_frameRate = framesPerSecond;
}

void Animator::OnEnable() {
    // The results are dropped: these lookups are made only for the exception on an undeclared
    // name.
    if (!m_playWhile.empty()) Parameter(m_bools, m_playWhile, "bool");
    if (!m_restartTrigger.empty()) Parameter(m_triggers, m_restartTrigger, "trigger");
    if (m_frames.empty()) return;
    if (!gameObject().GetComponent<Image>())
        throw std::invalid_argument("Animator on \"" + gameObject().Path() + "\" has frames but no Image to show them on");
    Show(m_frame);
}

// An undeclared name counts as false here instead of throwing, since playWhile can change after
// OnEnable has checked it.
bool Animator::Playing() const {
    if (m_playWhile.empty()) return true;
    const auto it = m_bools.find(m_playWhile);
    return it != m_bools.end() && it->second;
}

void Animator::Update() {
    if (m_frames.empty()) return;
    if (!Playing()) {
        m_phase = 0.0;
        if (m_frame != 0) Show(0);
        return;
    }
    const double count = static_cast<double>(m_frames.size());
    // A long step skips frames: with 4 frames, phase 3.5 plus 6 gives 9.5, which wraps to 1.5 and
    // shows frame 1.
    m_phase = std::fmod(m_phase + static_cast<double>(Time::deltaTime()) * m_speed * m_frameRate, count);
    // fmod keeps the sign, so playing backwards from 0.5 by 1 gives -0.5, and adding 4 gives 3.5,
    // frame 3.
    if (m_phase < 0) m_phase += count;
    // A tiny negative phase plus count can round to count itself, which would index one past the
    // end.
    const int frame = std::min(static_cast<int>(m_phase), static_cast<int>(m_frames.size()) - 1);
    if (frame != m_frame) Show(frame);
}

// The index must be within m_frames unless that is empty; then only m_frame is recorded and the
// Image keeps its sprite.
void Animator::Show(int frame) {
    m_frame = frame;
    if (m_frames.empty()) return;
    if (Image* image = gameObject().GetComponent<Image>()) image->SetSprite(m_frames[static_cast<std::size_t>(frame)]);
}

void Animator::RegisterKind() {
    TypeRegistry::Instance()
        .Register<Animator>("Animator")
        .Property("bools", &Animator::bools, &Animator::SetBools)
        .Property("triggers", &Animator::triggers, &Animator::SetTriggers)
        .Property("speed", &Animator::speed, &Animator::SetSpeed)
        .Property("frames", &Animator::frames, &Animator::SetFrames)
        .Property("frameRate", &Animator::frameRate, &Animator::SetFrameRate)
        .Property("playWhile", &Animator::playWhile, &Animator::SetPlayWhile)
        .Property("restartTrigger", &Animator::restartTrigger, &Animator::SetRestartTrigger)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger);
}

}  // namespace engine

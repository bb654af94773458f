#include "engine/platform/SimulatedHost.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

// One line per call, whatever the argument holds.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// Unscaled time is a sum of frame steps, which can land a hair below the exact due time.
constexpr double kTimeSlack = 1e-9;

}  // namespace

// Printed directly, not through the engine log: the game switches the log off, and the
// person playing on the desktop still needs to see what the host was asked.
void SimulatedHost::Call(const std::string& method) {
    std::fprintf(stderr, "host: %s\n", method.c_str());
    RecordingHost::Call(method);
    Received(method);
}

void SimulatedHost::Call(const std::string& method, const std::string& arg) {
    std::fprintf(stderr, "host: %s(\"%s\")\n", method.c_str(), Escaped(arg).c_str());
    RecordingHost::Call(method, arg);
    Received(method);
}

bool SimulatedHost::GetBool(const std::string& field) {
    if (field == "EnableAD") return true;
    return RecordingHost::GetBool(field);
}

void SimulatedHost::Received(const std::string& method) {
    if (method == "ADShowReward") m_rewardsDue.push_back(m_now + kRewardDelay);
    if (method != "ADShowQuit") return;
    if (s_exitDialog) {
        s_exitDialog();
        return;
    }
    if (!m_quitDue) m_quitDue = m_now + kRewardDelay;
}

void SimulatedHost::SetExitDialog(std::function<void()> show) { s_exitDialog = std::move(show); }

void SimulatedHost::SendAdMode() {
    if (!m_adMode || m_adModeMessage == AdModeMessage::Sent || !Engine::Exists()) return;
    if (!GameObject::Find(kRelay)) return;
    if (m_adModeMessage == AdModeMessage::Waiting) {
        m_adModeMessage = AdModeMessage::RelaySeen;
        return;
    }
    std::fprintf(stderr, "host: ad mode on (%s.SetAdTagToTrue)\n", kRelay);
    HostMessages::Post({kRelay, "SetAdTagToTrue", ""});
    m_adModeMessage = AdModeMessage::Sent;
}

double SimulatedHost::NextDue() const {
    // Once the relay is seen the message goes in the next frame. Until then only a frame that
    // makes objects can bring the relay, and such frames run anyway.
    if (m_adMode && m_adModeMessage == AdModeMessage::RelaySeen) return m_now;
    double next = m_quitDue.value_or(std::numeric_limits<double>::infinity());
    for (const double at : m_rewardsDue) next = std::min(next, at);
    return next;
}

void SimulatedHost::Tick(double unscaledNow) {
    m_now = unscaledNow;
    SendAdMode();
    std::vector<double> pending;
    int due = 0;
    for (const double at : m_rewardsDue) {
        if (at <= unscaledNow + kTimeSlack) ++due;
        else pending.push_back(at);
    }
    m_rewardsDue = std::move(pending);
    for (int i = 0; i < due; ++i) HostMessages::Post({kRelay, "ReceiveRewardFromAndroid", "Reward"});
    if (m_quitDue && *m_quitDue <= unscaledNow + kTimeSlack) {
        m_quitDue.reset();
        Platform::Quit();
    }
}

}  // namespace engine

#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/platform/RecordingHost.h"

namespace engine {

// Plays the phone's host on a desktop: ads are enabled, every call is shown on standard
// error, and a rewarded ad "finishes" 1.5 s of unscaled time after it was asked for, by
// posting the reward message the real host would send; asked to quit ("ADShowQuit", where the
// real host shows its farewell ad), it shows the host's exit dialog where one is set (see
// SetExitDialog), and otherwise quits the app after the same delay. It records calls
// like RecordingHost. In ad mode it also does what the phone's host activity does on start:
// it tells the ad relay (the object "AdEmpty") "SetAdTagToTrue", once, in the frame after the
// object is first there, when its scene has started.
class SimulatedHost : public RecordingHost {
public:
    static constexpr double kRewardDelay = 1.5;
    static constexpr const char* kRelay = "AdEmpty";

    explicit SimulatedHost(bool adMode = true) : m_adMode(adMode) {}

    void Call(const std::string& method) override;
    void Call(const std::string& method, const std::string& arg) override;
    // "EnableAD" is true; other fields come from the table, as in RecordingHost.
    bool GetBool(const std::string& field) override;
    // A call's time is the time of the last Tick before it; a reward is posted in the first
    // Tick at or after that time plus kRewardDelay.
    void Tick(double unscaledNow) override;
    double NextDue() const override;

    // How the host's exit dialog is put on the screen (where 退出 quits and 取消 stays); the
    // desktop player sets it, the screen being beyond this layer. None brings back the quit
    // after kRewardDelay.
    static void SetExitDialog(std::function<void()> show);

private:
    void Received(const std::string& method);

    // Where the ad mode message stands: not yet, the relay seen once, sent.
    enum class AdModeMessage { Waiting, RelaySeen, Sent };
    void SendAdMode();

    double m_now = 0.0;
    std::vector<double> m_rewardsDue;
    std::optional<double> m_quitDue;
    bool m_adMode;
    AdModeMessage m_adModeMessage = AdModeMessage::Waiting;
    static inline std::function<void()> s_exitDialog;
};

}  // namespace engine

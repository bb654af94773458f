#pragma once
#include <optional>
#include <vector>

#include "engine/platform/RecordingHost.h"

namespace engine {

// Plays the phone's host on a desktop: ads are enabled, every call is shown on standard
// error, and a rewarded ad "finishes" 1.5 s of unscaled time after it was asked for, by
// posting the reward message the real host would send; asked to quit ("ADShowQuit", where the
// real host shows its farewell ad), it quits the app after the same delay. It records calls
// like RecordingHost.
class SimulatedHost : public RecordingHost {
public:
    static constexpr double kRewardDelay = 1.5;

    void Call(const std::string& method) override;
    void Call(const std::string& method, const std::string& arg) override;
    // "EnableAD" is true; other fields come from the table, as in RecordingHost.
    bool GetBool(const std::string& field) override;
    // A call's time is the time of the last Tick before it; a reward is posted in the first
    // Tick at or after that time plus kRewardDelay.
    void Tick(double unscaledNow) override;

private:
    void Received(const std::string& method);

    double m_now = 0.0;
    std::vector<double> m_rewardsDue;
    std::optional<double> m_quitDue;
};

}  // namespace engine

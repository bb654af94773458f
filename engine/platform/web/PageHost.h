#pragma once
#include "engine/platform/RecordingHost.h"

namespace engine::web {

// The host activity on the web is the page the game is embedded in: every host call goes to
// the page's JavaScript (page.js hands it to whatever ad service the site wired up, or to the
// page's own simulated host), and the page sends its answers back as host messages. Calls are
// recorded as RecordingHost does, so a play script's host-call checks work in the browser too.
//
// A page that has wired no host answers nothing: then a call raises std::runtime_error naming
// the method, as the no-host bridge does, and a field reads from the recorded table (false).
class PageHost : public RecordingHost {
public:
    PageHost();
    void Call(const std::string& method) override;
    void Call(const std::string& method, const std::string& arg) override;
    bool GetBool(const std::string& field) override;
    // Hands the page the engine's unscaled time, which the page's host counts its videos in,
    // so a script that runs faster than the clock sees the same rewards as a player.
    void Tick(double unscaledNow) override;
    double NextDue() const override;

private:
    void Forward(const std::string& method, const std::string* arg);

    double m_nextDue;  // as the page's last tick said; infinity when nothing is due
};

}  // namespace engine::web

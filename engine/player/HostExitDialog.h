#pragma once

namespace engine {

// The exit dialog a phone's host activity shows when the game asks it to quit, played on the
// desktop for the simulated host: "要退出游戏吗？" over the dimmed game, with 取消 on the left
// (and the back key) closing it and 退出 on the right quitting the app. It lives on its own
// canvas above every other, across scene loads, one at a time.
class HostExitDialog {
public:
    static constexpr const char* kName = "HostExitDialog";

    // Shows the dialog, unless it is already shown.
    static void Show();
};

}  // namespace engine

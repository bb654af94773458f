#pragma once

namespace engine::platform_session {

// The platform's own part of a run, beside the player's. On the desktop there is none
// (PlatformSession.cpp). In the browser the page around the program takes part
// (web/WebPage.cpp): it becomes the host activity, keeps the data folder in the browser's
// storage, and tells the engine of the back button, a hidden page and the safe area.

// Once the engine exists, before its first frame.
void Started();
// When the run ends, with its exit status (a quit, a script's end, a set-up that failed).
void Ended(int status);

}  // namespace engine::platform_session

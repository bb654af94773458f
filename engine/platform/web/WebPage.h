#pragma once

namespace engine::web {

// The page the program runs in (engine/platform/web/page/): it loads the program, holds the
// canvas, and is the host activity. The web's main loop calls these two; everything else the
// page and the program say to each other goes through the functions WebPage.cpp exports.
//
// Once the engine exists and before the first frame: the page becomes the host (unless a
// script set up another), preference writes are copied to the browser's storage, and the
// page starts telling the engine about the back button, a hidden page and the safe area.
void StartPage();
// When the program stops, with its exit status (a quit, a script's end, a set-up error): the
// page shows what the host decided on, or the error.
void EndPage(int status);

}  // namespace engine::web

#pragma once
#include <string_view>

namespace engine {

// The keyboard of the current engine, for game code: what a key does this frame, by name
// ("Left", "Right", "Up", "Down", "W", "A", "S", "D", "Space", "Escape"; letter case does not
// matter). See Keyboard for when a press counts.
class Input {
public:
    static bool GetKey(std::string_view name);      // held down
    static bool GetKeyDown(std::string_view name);  // pressed this frame
    static bool GetKeyUp(std::string_view name);    // released this frame
    // "back": Escape or the system back key pressed this frame.
    static bool GetBackDown();

    // A key event for the next frame (the window and the script runner post them).
    static void PostKey(std::string_view name, bool down);
};

}  // namespace engine

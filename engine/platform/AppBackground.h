#pragma once
#include <functional>

namespace engine {

// Whether the app is in the background: its page hidden behind another tab or app, as a phone
// sends an app away when the player switches. The platform's backend says when it goes and
// comes back; the game's manager pauses for it, so nothing counts down while nobody watches.
// Listeners hear each change, and only changes.
class AppBackground {
public:
    static bool inBackground();
    static void Set(bool inBackground);

    using Listener = std::function<void(bool inBackground)>;
    // The id Unlisten takes; listeners are called in the order they came.
    static int Listen(Listener listener);
    static void Unlisten(int id);

    // Back in the foreground, with no listeners (tests).
    static void Reset();
};

}  // namespace engine

#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

// The keys of one engine, by name. Events are posted as they come and applied together at the
// start of the next frame, so every reader sees one state through the whole frame: a key is
// held from the frame its press is applied until the frame its release is, and "down" and
// "up" are true only in those frames. A press and release posted for the same frame give
// both "down" and "up" in it and never "held".
//
// Names are compared without letter case ("Escape", "escape"). The window posts SDL's key
// names ("Left", "W", "Space", "Escape", "AC Back").
class Keyboard {
public:
    void Post(std::string_view name, bool down);
    // Applies the posted events; the edges of the frame before are forgotten.
    void BeginFrame();

    bool held(std::string_view name) const;
    bool wentDown(std::string_view name) const;
    bool wentUp(std::string_view name) const;
    // Escape or the system back key went down this frame: the one input "back".
    bool backDown() const;

private:
    struct Event {
        std::string key;  // folded
        bool down;
    };
    std::vector<Event> m_queue;
    std::unordered_set<std::string> m_held, m_down, m_up;
};

}  // namespace engine

/*
 * Holds one process-wide flag and a list of listeners, and calls the listeners when Set changes
 * the flag. Nothing here takes a lock.
 */
#include "engine/platform/AppBackground.h"

#include <utility>
#include <vector>

namespace engine {
namespace {

struct BackgroundState {
    bool inBackground = false;
    int nextId = 1;
    std::vector<std::pair<int, AppBackground::Listener>> listeners;
};

BackgroundState& State() {
    static BackgroundState state;
    return state;
}

}  // namespace

bool AppBackground::inBackground() { return State().inBackground; }

void AppBackground::Set(bool inBackground) {
    BackgroundState& s = State();
    if (s.inBackground == inBackground) return;
    // Stored before the calls, so a listener that asks inBackground() gets the new value. One
    // removed during the round is still called from the copy; one added waits for the next change.
    s.inBackground = inBackground;
    // A listener may stop listening while it is told, so the others are told from a copy.
    const auto listeners = s.listeners;
    for (const auto& [id, listener] : listeners) listener(inBackground);
}

int AppBackground::Listen(Listener listener) {
    BackgroundState& s = State();
    const int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void AppBackground::Unlisten(int id) {
    std::erase_if(State().listeners, [id](const auto& entry) { return entry.first == id; });
}

// nextId keeps counting, so an id from before cannot remove a later listener.
void AppBackground::Reset() {
    BackgroundState& s = State();
    s.inBackground = false;
    s.listeners.clear();
}

}  // namespace engine

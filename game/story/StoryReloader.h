#pragma once
#include <string>

// The story written while the game runs (the player's --watch): when the story file changes on
// disk, the story is read again at the end of the frame. A story that reads, holds nodes and
// has every node of the player's route so far takes the old one's place, and the story panel
// plays the route again to the node on screen. Otherwise the old story plays on, and why is
// shown on a small overlay above everything (and on standard error) until a change reads.
class StoryReloader {
public:
    // The overlay's object, persistent while it shows.
    static constexpr const char* kOverlayName = "StoryReloadError";

    // Has the story manager start the watch whenever it reads the story.
    static void Follow();
    // Starts watching the story file, once per run, when the run watches.
    static void WatchStory();
    static void Reload();

private:
    static void ShowError(const std::string& message);
    static void HideError();
};

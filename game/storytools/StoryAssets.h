#pragma once
#include <string>

// What the checker asks of the resources store: whether a path gives a sprite or a clip.
class StoryAssets {
public:
    virtual ~StoryAssets() = default;
    // Why `path` gives no sprite, as a phrase that follows the path ("names no sprite in the
    // resources store"); empty when it gives one.
    virtual std::string SpriteFault(const std::string& path) const = 0;
    // The same for an audio clip.
    virtual std::string ClipFault(const std::string& path) const = 0;
};

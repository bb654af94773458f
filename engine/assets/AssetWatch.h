#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/FileWatcher.h"

namespace engine {

struct AssetKind;

// The player's --watch: tells game code when the file behind a resource path changes on disk.
// It looks at the end of every frame, after the per-frame calls, tasks and delayed calls; the
// store forgets its copy of a changed asset before the game is told, so that the game's next
// load reads the new file.
class AssetWatch : public FrameSystem {
public:
    // The watch of this run; none when the run does not watch.
    static AssetWatch* Current();
    static void SetCurrent(AssetWatch* watch);

    explicit AssetWatch(FileWatcher::Mode mode = FileWatcher::Mode::Notify);

    // `changed` runs at the end of each frame in which a file that could give the asset changed
    // (in any folder of the store, with any ending of the kind: a new file in an overlay that
    // shadows the old one counts). An error it raises is caught and recorded like any other.
    void Watch(const AssetKind& kind, const std::string& resourcePath, std::function<void()> changed);

    void EndUpdate() override;

private:
    struct Entry {
        const AssetKind* kind;
        std::string path;
        std::vector<std::filesystem::path> files;
        std::function<void()> changed;
    };
    FileWatcher m_files;
    std::vector<Entry> m_entries;
};

}  // namespace engine

/*
 * Keeps a process-wide map of named sources, each with the screens (width, height, orientation) it
 * was already staged for, and on request runs those due at the present screen, gathering their
 * pictures.
 */
#include "engine/render/NextScreens.h"

#include <exception>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "engine/platform/Platform.h"
#include "engine/render/StagedLayout.h"

namespace engine {
namespace {

using Screen = std::tuple<int, int, bool>;

struct Entry {
    NextScreens::Source source;
    std::set<Screen> staged;
};

std::map<std::string, Entry>& Sources() {
    static std::map<std::string, Entry> sources;
    return sources;
}

}  // namespace

// The fresh entry has an empty staged set, so a replaced source is due again at every size.
void NextScreens::Set(const std::string& name, Source source) { Sources()[name] = Entry{std::move(source), {}}; }

void NextScreens::Clear() { Sources().clear(); }

std::vector<DrawCommand> NextScreens::Stage() {
    const Screen screen{Platform::screenWidth(), Platform::screenHeight(), Platform::isPortrait()};
    std::vector<DrawCommand> out;
    for (auto& [name, entry] : Sources()) {
        // Marked before the source runs, so one that throws is not retried at this screen.
        if (!entry.staged.insert(screen).second) continue;
        try {
            StagedLayout staging;
            entry.source(staging);
            std::vector<DrawCommand> pictures = staging.Pictures();
            out.insert(out.end(), std::make_move_iterator(pictures.begin()), std::make_move_iterator(pictures.end()));
        } catch (const std::exception&) {
            // Only a shortcut: the scene's load meets the same fault and reports it.
        }
    }
    return out;
}

}  // namespace engine

/*
 * Picks the assets folder by probing for a Resources subfolder: candidates are built from the
 * program's own folder and tried in a fixed order, and the first that qualifies wins.
 */
#include "engine/player/AssetsLocation.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

// SDL hands over a buffer the caller must free, so it is copied into the path first.
fs::path ProgramFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return fs::current_path();
    fs::path folder(base);
    SDL_free(base);
    return folder;
}

bool HoldsResources(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "Resources", ec);
}

// The first line of the pointer file, without its line end; empty when there is none.
fs::path PointedAt(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

std::string DefaultAssetsFolder(const std::string& programName) {
    const fs::path bin = ProgramFolder();
    // Folds the ".." as text only: `/opt/bin/../share/x` becomes `/opt/share/x`, whether or not it
    // exists.
    const fs::path installed = (bin / ".." / "share" / programName).lexically_normal();
    if (HoldsResources(installed)) return installed.string();
    const fs::path pointed = PointedAt(bin / (programName + ".assets"));
    if (!pointed.empty() && HoldsResources(pointed)) return pointed.string();
    return installed.string();
}

}  // namespace engine

/*
 * Judges display and GPU from environment variables and device file names alone, opening neither.
 */
#include "engine/render/sdl/Display.h"

#include <cstdlib>
#include <filesystem>

namespace engine::display {

std::string WhyNoDisplay() {
    // A variable that is set but empty counts as unset.
    const bool named = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                       (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    return named ? std::string() : "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

bool HasGpu() {
    // Taking the error here makes a missing /dev/dri an empty range, hence false, instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
}

}  // namespace engine::display

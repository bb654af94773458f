/*
 * Joins the caller's words with SDL's last error, or a stock phrase without one.
 */
#include "engine/sdl/SdlError.h"

#include <SDL.h>

namespace engine {

std::runtime_error SdlError(const std::string& what) {
    const char* reason = SDL_GetError();
    return std::runtime_error(what + ": " + (reason && *reason ? reason : "no reason given"));
}

}  // namespace engine

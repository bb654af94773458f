#pragma once
#include <memory>

#include <SDL.h>

namespace engine {

// Owning handles for SDL's objects, shared by the image decoder and the SDL backends.
struct SdlDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
// Pixels more than one holder reads (a picture being written to disk while it is uploaded, say).
using SharedSurface = std::shared_ptr<SDL_Surface>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;

}  // namespace engine

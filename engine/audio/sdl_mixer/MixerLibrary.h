#pragma once
#include <SDL.h>

#include <string>

#include "engine/platform/SharedLibrary.h"

struct Mix_Chunk;

namespace engine {

// SDL_mixer, opened with the first sound rather than linked: with the decoders under it
// (fluidsynth, glib, sndfile, vorbis, FLAC, opus, mpg123, modplug, ...) it is dozens of shared
// libraries and megabytes of resident pages that a screen without sound never needs. The
// functions are those the mixer device and its decoder call, under SDL_mixer's names.
struct MixerLibrary {
    // The soname, as the package's dependency on libsdl2-mixer-2.0-0 provides it.
    SharedLibrary library{"libSDL2_mixer-2.0.so.0", "SDL_mixer"};
    int (*Mix_OpenAudio)(int frequency, Uint16 format, int channels, int chunksize) = nullptr;
    void (*Mix_CloseAudio)() = nullptr;
    int (*Mix_QuerySpec)(int* frequency, Uint16* format, int* channels) = nullptr;
    int (*Mix_AllocateChannels)(int count) = nullptr;
    Mix_Chunk* (*Mix_LoadWAV_RW)(SDL_RWops* source, int freeSource) = nullptr;
    Mix_Chunk* (*Mix_QuickLoad_RAW)(Uint8* samples, Uint32 size) = nullptr;
    void (*Mix_FreeChunk)(Mix_Chunk* chunk) = nullptr;
    int (*Mix_PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
    int (*Mix_HaltChannel)(int channel) = nullptr;
    int (*Mix_Playing)(int channel) = nullptr;
    void (*Mix_Pause)(int channel) = nullptr;
    void (*Mix_Resume)(int channel) = nullptr;
    int (*Mix_Volume)(int channel, int volume) = nullptr;

    // The process's one copy, opened on the first call from whichever thread makes it. Check
    // usable() before calling any function.
    static const MixerLibrary& Get();
    bool usable() const { return library.usable(); }
    const std::string& whyNot() const { return library.whyNot(); }

private:
    MixerLibrary();
};

}  // namespace engine

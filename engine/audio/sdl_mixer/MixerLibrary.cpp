/*
 * Looks up each SDL_mixer function by name into its pointer when the one shared copy is built, so
 * callers go through these pointers.
 */
#include "engine/audio/sdl_mixer/MixerLibrary.h"

namespace engine {

MixerLibrary::MixerLibrary() {
    library.Find(Mix_OpenAudio, "Mix_OpenAudio");
    library.Find(Mix_CloseAudio, "Mix_CloseAudio");
    library.Find(Mix_QuerySpec, "Mix_QuerySpec");
    library.Find(Mix_AllocateChannels, "Mix_AllocateChannels");
    library.Find(Mix_LoadWAV_RW, "Mix_LoadWAV_RW");
    library.Find(Mix_QuickLoad_RAW, "Mix_QuickLoad_RAW");
    library.Find(Mix_FreeChunk, "Mix_FreeChunk");
    library.Find(Mix_PlayChannelTimed, "Mix_PlayChannelTimed");
    library.Find(Mix_HaltChannel, "Mix_HaltChannel");
    library.Find(Mix_Playing, "Mix_Playing");
    library.Find(Mix_Pause, "Mix_Pause");
    library.Find(Mix_Resume, "Mix_Resume");
    library.Find(Mix_Volume, "Mix_Volume");
}

// The local static is built once even if two threads call together: the second waits until the
// lookups are done.
const MixerLibrary& MixerLibrary::Get() {
    static const MixerLibrary library;
    return library;
}

}  // namespace engine

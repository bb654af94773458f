// The browser opens no shared libraries: what the desktop opens on first use, the web program
// links in, and a "library" is found by its soname in the table of those linked. Any other
// (curl, Graphviz) cannot be loaded, with the same kind of reason the desktop gives.
#include "engine/platform/SharedLibrary.h"

#include <SDL_mixer.h>

#include <cstring>
#include <utility>

namespace engine {
namespace {

struct LinkedFunction {
    const char* name;
    void* address;
};

template <class Function>
void* Address(Function* function) {
    return reinterpret_cast<void*>(function);
}

const LinkedFunction kMixer[] = {
    {"Mix_OpenAudio", Address(&Mix_OpenAudio)},
    {"Mix_CloseAudio", Address(&Mix_CloseAudio)},
    {"Mix_QuerySpec", Address(&Mix_QuerySpec)},
    {"Mix_AllocateChannels", Address(&Mix_AllocateChannels)},
    {"Mix_LoadWAV_RW", Address(&Mix_LoadWAV_RW)},
    {"Mix_QuickLoad_RAW", Address(&Mix_QuickLoad_RAW)},
    {"Mix_FreeChunk", Address(&Mix_FreeChunk)},
    {"Mix_PlayChannelTimed", Address(&Mix_PlayChannelTimed)},
    {"Mix_HaltChannel", Address(&Mix_HaltChannel)},
    {"Mix_Playing", Address(&Mix_Playing)},
    {"Mix_Pause", Address(&Mix_Pause)},
    {"Mix_Resume", Address(&Mix_Resume)},
    {"Mix_Volume", Address(&Mix_Volume)},
    {nullptr, nullptr},
};

struct LinkedLibrary {
    const char* soname;
    const LinkedFunction* functions;
};

const LinkedLibrary kLinked[] = {
    {"libSDL2_mixer-2.0.so.0", kMixer},
};

}  // namespace

SharedLibrary::SharedLibrary(const char* soname, std::string what) : m_soname(soname), m_what(std::move(what)) {
    for (const LinkedLibrary& linked : kLinked) {
        if (std::strcmp(linked.soname, soname) != 0) continue;
        m_handle = const_cast<LinkedFunction*>(linked.functions);
        return;
    }
    m_whyNot = m_what + " cannot be loaded: " + soname + " is not part of the web build";
}

void* SharedLibrary::Symbol(const char* name) {
    if (!m_handle) return nullptr;
    for (const LinkedFunction* f = static_cast<const LinkedFunction*>(m_handle); f->name; ++f)
        if (std::strcmp(f->name, name) == 0) return f->address;
    if (m_whyNot.empty()) m_whyNot = m_what + " cannot be loaded: " + m_soname + " lacks " + name;
    return nullptr;
}

}  // namespace engine

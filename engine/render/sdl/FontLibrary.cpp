#include "engine/render/sdl/FontLibrary.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/render/sdl/FontFace.h"
#include "engine/render/sdl/SdlError.h"

namespace engine {

FontLibrary::FontLibrary() : FontLibrary(FontFinder::ChineseFont()) {}

FontLibrary::FontLibrary(FontFile file) : m_file(std::move(file)) {
    // SDL_ttf counts its starts, so every library may start and stop it on its own.
    if (TTF_Init() != 0) throw SdlError("cannot start SDL_ttf");
    // A file that cannot be mapped is read through the file, as before; opening a face reports
    // a font that cannot be read at all.
    const int fd = ::open(m_file.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        void* data = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            m_mapping.data = data;
            m_mapping.size = static_cast<std::size_t>(info.st_size);
        }
    }
    if (fd >= 0) ::close(fd);
}

FontLibrary::Mapping::~Mapping() {
    if (data) ::munmap(data, size);
}

FontLibrary::~FontLibrary() {
    m_faces.clear();
    TTF_Quit();
}

FontFace& FontLibrary::Face(int pixelSize, TextRun::Style style) {
    const auto key = std::make_pair(std::max(1, pixelSize), style);
    auto& face = m_faces[key];
    if (!face) {
        try {
            face = std::make_unique<FontFace>(m_file, m_mapping.data, m_mapping.size, key.first, style);
        } catch (...) {
            m_faces.erase(key);
            throw;
        }
    }
    return *face;
}

}  // namespace engine

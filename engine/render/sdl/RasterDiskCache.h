#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/sdl/SdlHandles.h"

namespace engine {

// Rasters kept on disk between runs, so a later launch skips the vector work: one file per
// image content and size ("<content hash>-<width>x<height>.raster"), the pixels behind a header
// that repeats the key and a checksum of the pixels. A file that is short, torn, foreign or
// damaged reads as no raster (and a damaged one of ours is removed); files are written under a
// name of their own and renamed into place, so readers never see half of one. The folder is
// kept under a size bound by removing the files used longest ago. Safe to use from several
// threads and several processes.
class RasterDiskCache {
public:
    struct Pixels {
        SurfacePtr surface;  // ARGB8888
        bool opaque = false;
    };

    static constexpr std::uintmax_t kDefaultBound = 64u << 20;

    // `outlivesRun` false: the folder goes when the program does (the browser's is in the page's
    // memory), so the cache only serves this run: it takes pictures made for later screens, not
    // copies of the ones already drawn, which nothing would read again.
    RasterDiskCache(std::filesystem::path folder, std::uintmax_t bound = kDefaultBound, bool outlivesRun = true);

    // The user's cache folder for rasters: VESK_RASTER_CACHE when set ("off" for none), else
    // $XDG_CACHE_HOME/vesk/rasters, else ~/.cache/vesk/rasters; none when neither is known.
    static std::optional<std::filesystem::path> DefaultFolder();
    // Whether that folder is still there at the next launch: a desktop's is, the browser's is not.
    static bool DefaultFolderOutlivesRun();

    bool outlivesRun() const { return m_outlivesRun; }

    const std::filesystem::path& folder() const { return m_folder; }

    std::optional<Pixels> Read(const std::vector<unsigned char>& content, int width, int height);
    // Read into `pixels`, packed rows of width * 4 bytes (a locked texture, say), so the pixels
    // are copied once; false, with `pixels` undefined, when there is no good raster or the rows
    // are not packed (`pitch` is not width * 4).
    bool ReadInto(const std::vector<unsigned char>& content, int width, int height, void* pixels, int pitch, bool& opaque);
    // Whether a file of this key and of the right size is there; only Read checks what is in it.
    bool Has(const std::vector<unsigned char>& content, int width, int height) const;
    // Quietly stores nothing when the folder cannot be written, as the cache is only a shortcut;
    // true when the raster was stored.
    bool Write(const std::vector<unsigned char>& content, int width, int height, SDL_Surface* argb, bool opaque);

    static std::uint64_t Hash(const void* data, std::size_t size, std::uint64_t seed = 0);

private:
    std::filesystem::path FileFor(std::uint64_t contentHash, int width, int height) const;
    // ReadInto for content whose hash is known.
    bool ReadHashed(std::uint64_t contentHash, int width, int height, void* pixels, int pitch, bool& opaque);
    void KeepWithinBound();

    std::filesystem::path m_folder;
    std::uintmax_t m_bound;
    bool m_outlivesRun;
    std::mutex m_trimming;
};

}  // namespace engine

#include "engine/render/sdl/RasterDiskCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The last character counts the changes to how pictures are drawn: a raster an earlier drawing
// made (before masks, group opacity, filters and text were drawn, say) reads as foreign, so it is
// drawn again once and kept anew.
constexpr std::array<char, 8> kMagic{'V', 'E', 'S', 'K', 'R', 'S', 'T', '3'};
constexpr std::string_view kEnding = ".raster";

// Written and read as raw memory, so field order and sizes are the file format, in the machine's
// own byte order. `reserved` fills the four bytes before `pixelHash` that would otherwise be
// padding; the whole comes to 40 bytes.
struct Header {
    std::array<char, 8> magic = kMagic;
    std::uint64_t contentHash = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t opaque = 0;
    std::uint32_t reserved = 0;
    std::uint64_t pixelHash = 0;
};

// Widened before multiplying, so a large picture does not overflow int.
std::size_t PixelBytes(int width, int height) { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4; }

// Reads exactly `size` bytes; false on a short read.
bool ReadAll(int fd, void* out, std::size_t size) {
    auto* at = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        // One read may give less than was asked, hence the loop; 0 means the file ended early.
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

RasterDiskCache::RasterDiskCache(fs::path folder, std::uintmax_t bound, bool outlivesRun)
    : m_folder(std::move(folder)), m_bound(bound), m_outlivesRun(outlivesRun) {}

// The first usable variable wins. An empty one counts as unset, and XDG_CACHE_HOME and HOME are
// passed over unless absolute, while VESK_RASTER_CACHE is taken as given. No folder comes back for
// "off" or when nothing is usable.
std::optional<fs::path> RasterDiskCache::DefaultFolder() {
    if (const char* set = std::getenv("VESK_RASTER_CACHE"); set && *set) {
        if (std::string_view(set) == "off") return std::nullopt;
        return fs::path(set);
    }
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "vesk" / "rasters";
    if (const char* home = std::getenv("HOME"); home && *home == '/') return fs::path(home) / ".cache" / "vesk" / "rasters";
    return std::nullopt;
}

// A 64-bit hash over words, on four lanes so the multiplications overlap: fast enough to check a
// whole raster on every read (a chain on one lane took longer than reading the file).
std::uint64_t RasterDiskCache::Hash(const void* data, std::size_t size, std::uint64_t seed) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const auto mix = [](std::uint64_t h, std::uint64_t word) {
        h = (h ^ word) * kMul;
        return h ^ (h >> 29);
    };
    // The size goes into the seed because the tail is filled up with zeros: without it, inputs
    // differing only by a few trailing zero bytes could hash alike.
    std::uint64_t lane[4] = {seed ^ (size * kMul), seed + 1, seed + 2, seed + 3};
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    // For 77 bytes, two rounds here take 64, the word loop below takes 8, and the last 5 go into
    // the tail.
    for (; i + 32 <= size; i += 32) {
        std::uint64_t words[4];
        // Copied rather than cast, since the data need not be aligned for 64-bit words.
        std::memcpy(words, bytes + i, 32);
        for (int k = 0; k < 4; ++k) lane[k] = mix(lane[k], words[k]);
    }
    std::uint64_t h = mix(mix(mix(lane[0], lane[1]), lane[2]), lane[3]);
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        h = mix(h, word);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes + i, size - i);
    h = (h ^ tail) * kMul;
    return h ^ (h >> 32);
}

// Hash 0xAB at 64 x 32 gives "00000000000000ab-64x32.raster".
fs::path RasterDiskCache::FileFor(std::uint64_t contentHash, int width, int height) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d", static_cast<unsigned long long>(contentHash), width, height);
    return m_folder / (std::string(name) + std::string(kEnding));
}

std::optional<RasterDiskCache::Pixels> RasterDiskCache::Read(const std::vector<unsigned char>& content, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::uint64_t contentHash = Hash(content.data(), content.size());
    // A picture not in the cache costs no room for its pixels: most reads on a first launch miss.
    // A file of the wrong size is still read, to be found damaged and removed.
    struct stat info {};
    if (::lstat(FileFor(contentHash, width, height).c_str(), &info) != 0) return std::nullopt;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    bool opaque = false;
    if (!surface || !ReadHashed(contentHash, width, height, surface->pixels, surface->pitch, opaque)) return std::nullopt;
    return Pixels{std::move(surface), opaque};
}

bool RasterDiskCache::ReadInto(const std::vector<unsigned char>& content, int width, int height, void* pixels, int pitch,
                               bool& opaque) {
    return ReadHashed(Hash(content.data(), content.size()), width, height, pixels, pitch, opaque);
}

bool RasterDiskCache::ReadHashed(std::uint64_t contentHash, int width, int height, void* pixels, int pitch, bool& opaque) {
    if (width <= 0 || height <= 0 || !pixels || pitch != width * 4) return false;
    const fs::path file = FileFor(contentHash, width, height);
    // Not following a link, and not blocking on a FIFO someone put there.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    Header header;
    const std::size_t bytes = PixelBytes(width, height);
    bool good = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<std::uintmax_t>(info.st_size) == sizeof(Header) + bytes && ReadAll(fd, &header, sizeof header) &&
                header.magic == kMagic && header.contentHash == contentHash &&
                header.width == static_cast<std::uint32_t>(width) && header.height == static_cast<std::uint32_t>(height);
    auto* out = static_cast<unsigned char*>(pixels);
    good = good && ReadAll(fd, out, bytes) && Hash(out, bytes, contentHash) == header.pixelHash;
    ::close(fd);
    if (!good) {
        // Ours by name but not a raster of this key: torn or damaged, so make room for a good one.
        if (S_ISREG(info.st_mode)) ::unlink(file.c_str());
        return false;
    }
    // Used now: the bound removes the files used longest ago first.
    ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
    opaque = header.opaque != 0;
    return true;
}

// Looks only at the kind and length of the file, without opening it, so ReadInto can still refuse
// a file reported here. lstat does not follow links, in keeping with O_NOFOLLOW there.
bool RasterDiskCache::Has(const std::vector<unsigned char>& content, int width, int height) const {
    if (width <= 0 || height <= 0) return false;
    struct stat info {};
    const fs::path file = FileFor(Hash(content.data(), content.size()), width, height);
    return ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::uintmax_t>(info.st_size) == sizeof(Header) + PixelBytes(width, height);
}

bool RasterDiskCache::Write(const std::vector<unsigned char>& content, int width, int height, SDL_Surface* argb,
                            bool opaque) {
    if (!argb || argb->format->format != SDL_PIXELFORMAT_ARGB8888 || argb->w != width || argb->h != height) return false;
    std::error_code ec;
    // An error is not checked here: without the folder, mkstemp below fails and Write returns
    // false.
    fs::create_directories(m_folder, ec);
    Header header;
    header.contentHash = Hash(content.data(), content.size());
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.opaque = opaque ? 1 : 0;
    const fs::path file = FileFor(header.contentHash, width, height);
    // In the same folder, so the rename stays on one file system and readers see either the old
    // file or the whole new one. The suffix also makes the extension differ from kEnding, which
    // keeps trimming away from unfinished files.
    std::string temporary = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // The file holds the rows packed; a surface's rows usually are already.
    SDL_LockSurface(argb);
    const std::size_t bytes = PixelBytes(width, height);
    std::vector<unsigned char> packed;
    const auto* rows = static_cast<const unsigned char*>(argb->pixels);
    if (argb->pitch != width * 4) {
        packed.resize(bytes);
        for (int y = 0; y < height; ++y)
            std::memcpy(packed.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4,
                        rows + static_cast<std::ptrdiff_t>(y) * argb->pitch, static_cast<std::size_t>(width) * 4);
        rows = packed.data();
    }
    header.pixelHash = Hash(rows, bytes, header.contentHash);
    const bool written = WriteAll(fd, &header, sizeof header) && WriteAll(fd, rows, bytes);
    // Not before the writes are done, as `rows` may point into the surface itself.
    SDL_UnlockSurface(argb);
    // Some write errors come to light only at close, so its result counts too.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    KeepWithinBound();
    return true;
}

void RasterDiskCache::KeepWithinBound() {
    // One trim at a time on this cache: two at once would count the same files and could remove
    // more than needed.
    const std::lock_guard lock(m_trimming);
    struct Entry {
        fs::file_time_type used;
        std::uintmax_t size;
        fs::path file;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const fs::directory_entry& e : fs::directory_iterator(m_folder, ec)) {
        // Only our own rasters count and go; anything else in the folder is left alone.
        if (e.path().extension() != kEnding || !e.is_regular_file(ec)) continue;
        const std::uintmax_t size = e.file_size(ec);
        if (ec) continue;
        entries.push_back({e.last_write_time(ec), size, e.path()});
        total += size;
    }
    if (total <= m_bound) return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    // Down to three quarters, so the next few writes do not each scan the folder again.
    for (const Entry& e : entries) {
        // With a bound of 1000 bytes, removal starts above 1000 and stops at 750 or less. Dividing
        // first keeps a very large bound from overflowing.
        if (total <= m_bound / 4 * 3) break;
        // A file that could not be removed still counts, so the loop goes on to the next oldest.
        if (fs::remove(e.file, ec)) total -= e.size;
    }
}

}  // namespace engine

/*
 * Serves a font file to SDL through streams that share one descriptor and one block cache. A
 * stream callback finds its Stream in the SDL context and passes its position to
 * FontFileReader::Read, which copies small requests out of cached blocks and sends large ones
 * straight to ReadFile. The cache and its counters change on reads without a lock, so streams of
 * one reader must not be read at the same time.
 */
#include "engine/render/sdl/FontFileReader.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace engine {
namespace {

// One stream's own position over the shared reader.
struct Stream {
    // Borrowed: closing a stream deletes this struct and leaves the reader open for the others.
    FontFileReader* reader = nullptr;
    Sint64 position = 0;
};

Stream& StreamOf(SDL_RWops* context) { return *static_cast<Stream*>(context->hidden.unknown.data1); }

Sint64 StreamSize(SDL_RWops* context) { return static_cast<Sint64>(StreamOf(context).reader->size()); }

Sint64 StreamSeek(SDL_RWops* context, Sint64 offset, int whence) {
    Stream& stream = StreamOf(context);
    Sint64 base = 0;
    switch (whence) {
        case RW_SEEK_SET: base = 0; break;
        case RW_SEEK_CUR: base = stream.position; break;
        case RW_SEEK_END: base = static_cast<Sint64>(stream.reader->size()); break;
        default: return SDL_SetError("cannot seek in the font: unknown origin %d", whence);
    }
    // Comparing before adding refuses a negative result: from position 10, an offset of -10 is
    // allowed and -11 is not. A position past the end is accepted, and reads there return nothing.
    if (offset < -base) return SDL_SetError("cannot seek in the font before its start");
    stream.position = base + offset;
    return stream.position;
}

size_t StreamRead(SDL_RWops* context, void* out, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    Stream& stream = StreamOf(context);
    // A product too large for size_t is capped instead of wrapping to a small number; Read then
    // cuts it to what the file holds.
    const size_t wanted = count > std::numeric_limits<size_t>::max() / size ? std::numeric_limits<size_t>::max() : size * count;
    // Only whole objects count as read, as with SDL's own streams.
    const size_t read = stream.reader->Read(static_cast<std::uint64_t>(stream.position), out, wanted) / size * size;
    // With 10 bytes left and objects of 4, the position moves by 8 and 2 objects are reported; the
    // last 2 bytes stay unread.
    stream.position += static_cast<Sint64>(read);
    return read / size;
}

size_t StreamWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("cannot write to the font: it is read only");
    return 0;
}

int StreamClose(SDL_RWops* context) {
    delete &StreamOf(context);
    SDL_FreeRW(context);
    return 0;
}

}  // namespace

FontFileReader::FontFileReader(std::string path) : m_path(std::move(path)) {
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) throw std::runtime_error("cannot open the font \"" + m_path + "\": " + std::strerror(errno));
    struct stat info {};
    const bool known = ::fstat(m_fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        // The reason is taken before close, which may change errno.
        const std::string why = known ? "it is not a file" : std::strerror(errno);
        ::close(m_fd);
        throw std::runtime_error("cannot read the font \"" + m_path + "\": " + why);
    }
    m_size = static_cast<std::uint64_t>(info.st_size);
    // Room for all the blocks up front keeps the vector from moving them as it fills; their
    // buffers are allocated as slots are first used.
    m_blocks.reserve(kBlocks);
}

FontFileReader::~FontFileReader() { ::close(m_fd); }

std::size_t FontFileReader::Read(std::uint64_t offset, void* out, std::size_t count) {
    if (offset >= m_size) return 0;
    // From here on the request lies inside the file, so a short result means a failed read.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_size - offset));
    auto* bytes = static_cast<std::byte*>(out);
    // A whole table is read once, when the font opens: caching it would only push out the blocks
    // that glyphs keep coming back to.
    if (count >= kDirectBytes) return ReadFile(offset, bytes, count) ? count : 0;
    std::size_t done = 0;
    while (done < count) {
        // A request may cross blocks: 100 bytes from offset 1000 take 24 from the end of block 0
        // and 76 from the start of block 1.
        const std::uint64_t at = offset + done;
        const Block* block = Find(at / kBlockBytes);
        if (!block) break;
        const std::size_t within = static_cast<std::size_t>(at % kBlockBytes);
        const std::size_t n = std::min(count - done, block->bytes - within);
        std::memcpy(bytes + done, block->data.get() + within, n);
        done += n;
    }
    return done;
}

const FontFileReader::Block* FontFileReader::Find(std::uint64_t index) {
    ++m_uses;
    for (Block& block : m_blocks) {
        if (block.index != index) continue;
        block.lastUse = m_uses;
        return &block;
    }
    Block* slot = nullptr;
    if (m_blocks.size() < kBlocks) {
        slot = &m_blocks.emplace_back();
        slot->data = std::make_unique<std::byte[]>(kBlockBytes);
    } else {
        // Once full, the cache reuses the slot with the oldest use, buffer included.
        slot = &*std::min_element(m_blocks.begin(), m_blocks.end(),
                                  [](const Block& a, const Block& b) { return a.lastUse < b.lastUse; });
    }
    const std::uint64_t start = index * kBlockBytes;
    // In a file of 2500 bytes, block 2 starts at 2048 and holds 452.
    const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, m_size - start));
    // A block that failed to read must not be found later as if it held the file's bytes.
    slot->lastUse = 0;
    slot->bytes = 0;
    // No offset divides down to this index, so the slot cannot match a lookup, and its lastUse of
    // 0 makes it the first to be replaced.
    slot->index = std::numeric_limits<std::uint64_t>::max();
    if (!ReadFile(start, slot->data.get(), bytes)) return nullptr;
    slot->index = index;
    slot->bytes = bytes;
    slot->lastUse = m_uses;
    return slot;
}

bool FontFileReader::ReadFile(std::uint64_t offset, std::byte* out, std::size_t count) {
    while (count > 0) {
        ++m_fileReads;
        // pread takes the offset as an argument and leaves the descriptor's own position alone, so
        // streams cannot disturb one another. It may return fewer bytes than asked, hence the
        // loop.
        const ssize_t n = ::pread(m_fd, out, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the size noted at opening; errno says nothing then, so
        // the message gives its own reason.
        if (n <= 0) {
            SDL_SetError("cannot read the font \"%s\": %s", m_path.c_str(), n < 0 ? std::strerror(errno) : "it is shorter than it was");
            return false;
        }
        out += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

SDL_RWops* FontFileReader::OpenStream() {
    SDL_RWops* context = SDL_AllocRW();
    if (!context) return nullptr;
    context->type = SDL_RWOPS_UNKNOWN;
    context->size = StreamSize;
    context->seek = StreamSeek;
    context->read = StreamRead;
    context->write = StreamWrite;
    context->close = StreamClose;
    // The context owns this Stream until StreamClose deletes it.
    context->hidden.unknown.data1 = new Stream{this, 0};
    return context;
}

}  // namespace engine

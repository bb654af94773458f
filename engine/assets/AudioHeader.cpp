#include "engine/assets/AudioHeader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Needs four bytes from `at` on. Each byte is widened before its shift, since a plain byte would
// become a signed int and could overflow at 24 bits. The bytes 44 AC 00 00 (hex) give 44100.
std::uint32_t LittleEndian32(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

std::uint32_t LittleEndian16(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8);
}

// The result is signed so that eight bytes of FF read as -1, the value ReadOggVorbis has to tell
// from a real position.
std::int64_t LittleEndian64(const std::vector<unsigned char>& b, std::size_t at) {
    const std::uint64_t value = std::uint64_t{LittleEndian32(b, at)} | (std::uint64_t{LittleEndian32(b, at + 4)} << 32);
    return static_cast<std::int64_t>(value);
}

// False when the tag would run past the end, so a match also proves that its bytes are there.
bool HasTag(const std::vector<unsigned char>& b, std::size_t at, const char* tag) {
    const std::size_t n = std::strlen(tag);
    return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

// What the mixer plays: SDL converts at most 8 channels, and its resampler refuses rates far
// above the device's; 384 kHz is the highest rate sound hardware runs at.
constexpr int kMaxChannels = 8;
constexpr std::uint64_t kMaxFrequency = 384000;

void RequireSane(const AudioHeader& h, const char* format) {
    if (h.channels <= 0) throw std::runtime_error(std::string(format) + " header has zero channels");
    if (h.channels > kMaxChannels)
        throw std::runtime_error(std::string(format) + " header has " + std::to_string(h.channels) +
                                 " channels; at most " + std::to_string(kMaxChannels) + " can be played");
    if (h.frequency <= 0) throw std::runtime_error(std::string(format) + " header has a zero sample rate");
}

// Read as the full 32 bits, so a rate of 4294967295 is named as it stands.
int Frequency(std::uint64_t value, const char* format) {
    if (value > kMaxFrequency)
        throw std::runtime_error(std::string(format) + " sample rate " + std::to_string(value) +
                                 " Hz is out of range; at most " + std::to_string(kMaxFrequency) + " Hz can be played");
    return static_cast<int>(value);
}

// The WAV encodings the header names; the extensible form names its own in its sub-format.
constexpr std::uint32_t kPcm = 1, kMsAdpcm = 2, kFloat = 3, kALaw = 6, kMuLaw = 7, kImaAdpcm = 0x11, kExtensible = 0xfffe;

// The sample forms the mixer decodes, each with the sample sizes it takes; anything else would
// only fail once the sound is wanted, so it is refused with the header.
void RequirePlayableEncoding(std::uint32_t encoding, std::uint32_t bitsPerSample, std::uint32_t blockAlign,
                             int channels) {
    const std::string bits = std::to_string(bitsPerSample) + "-bit";
    switch (encoding) {
        case kPcm:
            if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32)
                throw std::runtime_error("WAV header has " + bits + " PCM samples; 8, 16, 24 or 32 bits can be played");
            break;
        case kFloat:
            if (bitsPerSample != 32)
                throw std::runtime_error("WAV header has " + bits + " float samples; only 32 bits can be played");
            break;
        case kALaw:
        case kMuLaw:
            if (bitsPerSample != 8)
                throw std::runtime_error("WAV header has " + bits + " companded samples; only 8 bits can be played");
            break;
        case kMsAdpcm:
        case kImaAdpcm: return;  // their blocks hold several samples; the decoder checks them
        default:
            throw std::runtime_error("WAV header names the encoding " + std::to_string(encoding) +
                                     ", which cannot be played (PCM, float, A-law, mu-law and ADPCM can)");
    }
    const std::uint64_t frame = std::uint64_t{bitsPerSample} / 8 * static_cast<std::uint64_t>(channels);
    if (blockAlign != frame)
        throw std::runtime_error("WAV header has a block size of " + std::to_string(blockAlign) + " bytes, not the " +
                                 std::to_string(frame) + " of " + std::to_string(channels) + " channels of " + bits +
                                 " samples");
}

// Header fields are unsigned and up to 64 bits wide; a value above the int range would turn
// negative or lose bits in the cast.
int ToInt(std::uint64_t value, const char* what) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error(std::string(what) + " is out of range");
    return static_cast<int>(value);
}

struct OggPage {
    std::int64_t granule = 0;
    std::uint32_t serial = 0;
    bool firstOfStream = false;
    std::size_t bodyStart = 0;
    std::size_t bodySize = 0;
    std::size_t firstPacketSize = 0;  // the first packet, if it ends on this page
};

// The fixed part of a page header. The segment table follows it, with one byte per segment and its
// length in byte 26.
constexpr std::size_t kOggPageHeader = 27;

// Reads the page starting at `at`; throws when it is cut short or is not an Ogg page.
OggPage ReadOggPage(const std::vector<unsigned char>& b, std::size_t at) {
    if (!HasTag(b, at, "OggS")) throw std::runtime_error(at == 0 ? "not an Ogg file" : "Ogg page is out of sync");
    if (at + kOggPageHeader > b.size()) throw std::runtime_error("truncated Ogg page");
    if (b[at + 4] != 0) throw std::runtime_error("Ogg page has an unknown version");
    OggPage page;
    page.firstOfStream = (b[at + 5] & 0x02) != 0;
    page.granule = LittleEndian64(b, at + 6);
    page.serial = LittleEndian32(b, at + 14);
    const std::size_t segments = b[at + 26];
    page.bodyStart = at + kOggPageHeader + segments;
    if (page.bodyStart > b.size()) throw std::runtime_error("truncated Ogg page");
    bool firstPacketEnded = false;
    // The lacing values add up to the body size. With 255, 255, 40, 30 the body has 580 bytes and
    // the first packet 550, as 40 ends it.
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t lacing = b[at + kOggPageHeader + i];
        page.bodySize += lacing;
        // A lacing value below 255 ends a packet.
        if (!firstPacketEnded) page.firstPacketSize += lacing;
        if (lacing < 255) firstPacketEnded = true;
    }
    if (page.bodyStart + page.bodySize > b.size()) throw std::runtime_error("truncated Ogg page");
    // A first packet that runs on into the next page counts as size 0, which
    // ReadVorbisIdentification then refuses.
    if (!firstPacketEnded) page.firstPacketSize = 0;
    return page;
}

AudioHeader ReadVorbisIdentification(const std::vector<unsigned char>& b, const OggPage& page) {
    // Packet type 1, "vorbis", version, channels, rate, three bitrates, block sizes, framing.
    constexpr std::size_t kSize = 30;
    if (page.firstPacketSize < 7 || b[page.bodyStart] != 0x01 || !HasTag(b, page.bodyStart + 1, "vorbis"))
        throw std::runtime_error("Ogg stream is not Vorbis");
    if (page.firstPacketSize < kSize) throw std::runtime_error("truncated Vorbis identification header");
    const std::size_t at = page.bodyStart + 7;
    if (LittleEndian32(b, at) != 0) throw std::runtime_error("Vorbis identification header has an unknown version");
    AudioHeader h;
    h.channels = b[at + 4];
    h.frequency = Frequency(LittleEndian32(b, at + 5), "Vorbis");
    RequireSane(h, "Vorbis identification");
    return h;
}

}  // namespace

AudioHeader AudioHeader::ReadWav(const std::vector<unsigned char>& bytes) {
    if (!HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "WAVE")) throw std::runtime_error("not a WAV file");
    bool haveFormat = false;
    bool haveData = false;
    AudioHeader h;
    std::uint32_t blockAlign = 0;
    std::uint32_t encoding = 0;
    std::uint32_t bitsPerSample = 0;
    std::optional<std::uint32_t> subEncoding;
    std::uint64_t dataSize = 0;
    std::size_t dataOffset = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size() && !(haveFormat && haveData)) {
        const std::uint64_t size = LittleEndian32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (HasTag(bytes, at, "fmt ")) {
            if (size < 16 || body + 16 > bytes.size()) throw std::runtime_error("truncated WAV header");
            h.channels = ToInt(LittleEndian16(bytes, body + 2), "WAV channel count");
            h.frequency = Frequency(LittleEndian32(bytes, body + 4), "WAV");
            encoding = LittleEndian16(bytes, body);
            blockAlign = LittleEndian16(bytes, body + 12);
            bitsPerSample = LittleEndian16(bytes, body + 14);
            // The extensible form names its own encoding in the first two bytes of its sub-format.
            constexpr std::uint32_t kExtensibleSize = 40;
            if (encoding == kExtensible && size >= kExtensibleSize && body + kExtensibleSize <= bytes.size())
                subEncoding = LittleEndian16(bytes, body + 24);
            haveFormat = true;
        } else if (HasTag(bytes, at, "data")) {
            // Files cut short (or written while streaming) claim more than they hold.
            dataSize = std::min<std::uint64_t>(size, bytes.size() - body);
            dataOffset = body;
            haveData = true;
        }
        // Chunks are padded to an even size.
        at = static_cast<std::size_t>(std::min<std::uint64_t>(body + size + (size & 1), bytes.size()));
    }
    if (!haveFormat) throw std::runtime_error(haveData ? "WAV file has no fmt chunk" : "truncated WAV header");
    if (!haveData) throw std::runtime_error("WAV file has no data chunk");
    RequireSane(h, "WAV");
    if (blockAlign == 0) throw std::runtime_error("WAV header has a zero block size");
    // Plain samples (PCM, floats, and the extensible form that wraps them) need a sample size;
    // compressed encodings may leave it 0.
    const bool plain = encoding == kPcm || encoding == kFloat || encoding == kExtensible;
    if (plain && bitsPerSample == 0) throw std::runtime_error("WAV header has zero bits per sample");
    if (encoding == kExtensible && !subEncoding) throw std::runtime_error("WAV header of the extensible form is cut short");
    RequirePlayableEncoding(subEncoding.value_or(encoding), bitsPerSample, blockAlign, h.channels);
    h.samples = ToInt(dataSize / blockAlign, "WAV sample count");
    // Plain PCM has passed the check of its block size above: its samples can be read straight.
    if (encoding == kPcm)
        h.pcm = Pcm{dataOffset, static_cast<std::size_t>(h.samples) * blockAlign, static_cast<int>(bitsPerSample)};
    return h;
}

AudioHeader AudioHeader::ReadOggVorbis(const std::vector<unsigned char>& bytes) {
    OggPage page = ReadOggPage(bytes, 0);
    AudioHeader h = ReadVorbisIdentification(bytes, page);
    const std::uint32_t serial = page.serial;
    // A granule of -1 marks a page on which no packet ends; it says nothing about the length.
    std::int64_t lastGranule = page.granule > 0 ? page.granule : 0;
    std::size_t at = page.bodyStart + page.bodySize;
    // Every page is at least 27 bytes long, so `at` moves forward each time. Bytes after the last
    // page that do not form another page make ReadOggPage throw.
    while (at < bytes.size()) {
        page = ReadOggPage(bytes, at);
        // A chained file starts a new stream; its first stream alone is this clip.
        if (page.firstOfStream && page.serial != serial) break;
        // Pages of other streams are passed over, and a page with -1 leaves the earlier position
        // standing.
        if (page.serial == serial && page.granule >= 0) lastGranule = page.granule;
        at = page.bodyStart + page.bodySize;
    }
    // lastGranule starts at 0 or more and takes no negative value, so the cast keeps it. A last
    // position of 441000 at 44100 Hz makes a clip of ten seconds.
    h.samples = ToInt(static_cast<std::uint64_t>(lastGranule), "Ogg sample count");
    return h;
}

}  // namespace engine

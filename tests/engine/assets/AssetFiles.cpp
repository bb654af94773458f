/*
 * Builds small image and sound files in memory and a temporary folder for tests to put them in.
 * The Put helpers append text and integers in a set byte order, and the format functions use them
 * to lay out the header fields that carry size, rate or length, with little or no real content
 * behind them. TempFolder makes a directory of its own for each instance: Write resolves a
 * resource path below it and saves such bytes there, and the destructor removes the whole tree.
 */
#include "AssetFiles.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "engine/assets/ResourcePath.h"

namespace assets_test {
namespace {

// Byte by byte: GCC 12, inlining a range insert into a vector it has just seen allocated,
// warns of overflows that cannot happen.
void Put(Bytes& b, std::string_view text) {
    for (const char c : text) b.push_back(static_cast<unsigned char>(c));
}
void Put(Bytes& b, std::initializer_list<unsigned char> bytes) {
    for (const unsigned char c : bytes) b.push_back(c);
}

void PutBig32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(v >> shift));
}
void PutBig16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}
// Lowest byte first: 0x5eed in 4 bytes is ed 5e 00 00. From the ninth byte on it writes zeros,
// because shifting a 64-bit value by 64 or more is undefined; the 12-byte field in OggVorbis
// relies on that.
void PutLittle(Bytes& b, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) b.push_back(i < 8 ? static_cast<unsigned char>(v >> (8 * i)) : 0);
}

// One Ogg page holding whole packets (each under 255 bytes); the CRC is left zero.
Bytes OggPage(unsigned char flags, std::int64_t granule, std::uint32_t sequence, const std::vector<Bytes>& packets) {
    Bytes page;
    Put(page, "OggS");
    page.push_back(0);
    page.push_back(flags);
    PutLittle(page, static_cast<std::uint64_t>(granule), 8);
    PutLittle(page, 0x5eed, 4);
    PutLittle(page, sequence, 4);
    PutLittle(page, 0, 4);
    // Both the count and each packet's length take one byte. A packet of 255 bytes or more would
    // need further length bytes, which are not written here, hence the limit on packet size.
    page.push_back(static_cast<unsigned char>(packets.size()));
    for (const Bytes& p : packets) page.push_back(static_cast<unsigned char>(p.size()));
    for (const Bytes& p : packets) page.insert(page.end(), p.begin(), p.end());
    return page;
}

}  // namespace

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Png(int width, int height) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Counts only the chunk's data, not its name or CRC: 4 bytes of width, 4 of height and the 5
    // below. The file ends after this chunk, so it has dimensions but no pixels.
    PutBig32(b, 13);
    Put(b, "IHDR");
    PutBig32(b, static_cast<std::uint32_t>(width));
    PutBig32(b, static_cast<std::uint32_t>(height));
    Put(b, {8, 6, 0, 0, 0});
    PutBig32(b, 0);  // CRC, which the store does not check
    return b;
}

Bytes Jpeg(int width, int height) {
    Bytes b{0xff, 0xd8};
    // An APP0 segment the reader must skip, then a fill byte before the frame marker.
    Put(b, {0xff, 0xe0});
    // A JPEG segment length includes its own two bytes: 2 + 14 = 16.
    PutBig16(b, 16);
    // The length is given because the text holds zero bytes; without it the view would end at the
    // first one, after "JFIF".
    Put(b, std::string_view("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    Put(b, {0xff, 0xff, 0xc0});
    // 8 + 3 * 3 = 17: length, precision, height, width and component count, then three bytes for
    // each of three components.
    PutBig16(b, 17);
    b.push_back(8);
    // Height comes before width here, the reverse of the PNG header.
    PutBig16(b, static_cast<std::uint32_t>(height));
    PutBig16(b, static_cast<std::uint32_t>(width));
    b.push_back(3);
    for (unsigned char c = 1; c <= 3; ++c) Put(b, {c, 0x11, 0});
    Put(b, {0xff, 0xd9});
    return b;
}

// The attributes go into the root tag unescaped, so a test can give any mix of them, or none.
Bytes Svg(std::string_view rootAttributes) {
    std::string text = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" ";
    text += rootAttributes;
    text += "><rect width=\"1\" height=\"1\"/></svg>\n";
    return FromText(text);
}

Bytes Wav(int frequency, int channels, int bitsPerSample, int samples) {
    // Bytes for one sample over all channels: 2 channels of 16 bits make 4, so 100 samples make
    // 400 bytes of data.
    const auto blockAlign = static_cast<std::uint32_t>(channels * bitsPerSample / 8);
    const std::uint32_t dataSize = blockAlign * static_cast<std::uint32_t>(samples);
    Bytes b;
    Put(b, "RIFF");
    // Everything after this field: "WAVE" 4, the format chunk 24, the LIST chunk 12 (8 of header,
    // 3 of content, 1 of padding) and the data header 8. With 400 bytes of data that is 448.
    // Adding or resizing a chunk below means changing this sum.
    PutLittle(b, 4 + 24 + 12 + 8 + dataSize, 4);
    Put(b, "WAVE");
    Put(b, "fmt ");
    PutLittle(b, 16, 4);
    PutLittle(b, 1, 2);
    PutLittle(b, static_cast<std::uint64_t>(channels), 2);
    PutLittle(b, static_cast<std::uint64_t>(frequency), 4);
    PutLittle(b, static_cast<std::uint64_t>(frequency) * blockAlign, 4);
    PutLittle(b, blockAlign, 2);
    PutLittle(b, static_cast<std::uint64_t>(bitsPerSample), 2);
    // A chunk of odd size between the two the reader needs: it must skip it and its pad byte.
    Put(b, "LIST");
    PutLittle(b, 3, 4);
    Put(b, std::string_view("ab\0\0", 4));
    Put(b, "data");
    PutLittle(b, dataSize, 4);
    b.resize(b.size() + dataSize, 0);
    return b;
}

Bytes OggVorbis(int frequency, int channels, long long samples) {
    // Has to come to the 30 bytes of a Vorbis identification header: 1 + 6 + 4 + 1 + 4 + 12 + 1 +
    // 1.
    Bytes id{0x01};
    Put(id, "vorbis");
    PutLittle(id, 0, 4);
    id.push_back(static_cast<unsigned char>(channels));
    PutLittle(id, static_cast<std::uint64_t>(frequency), 4);
    PutLittle(id, 0, 12);
    id.push_back(0xb8);
    id.push_back(0x01);
    const Bytes comment = [] {
        Bytes c{0x03};
        Put(c, "vorbis");
        // Two empty 4-byte fields: a vendor text of length 0 and a list of 0 comments.
        PutLittle(c, 0, 8);
        c.push_back(0x01);
        return c;
    }();
    Bytes file = OggPage(0x02, 0, 0, {id});
    // Only the last page carries the full `samples` as its position; the ones before it say 0,
    // half of it, and -1, which in Ogg means no position. A reader that takes the length from an
    // earlier page is thus caught whenever `samples` is above 0.
    for (const Bytes& page : {OggPage(0x00, 0, 1, {comment}), OggPage(0x00, samples / 2, 2, {Bytes(40, 0)}),
                              OggPage(0x00, -1, 3, {Bytes(20, 0)}), OggPage(0x04, samples, 4, {Bytes(30, 0)})})
        file.insert(file.end(), page.begin(), page.end());
    return file;
}

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, the counter the folders
    // within one process.
    m_path = std::filesystem::temp_directory_path() /
             ("vesk-assets-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids come round again, so a run that was cut short may have left a folder of this
    // name.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder() {
    // Errors are collected here instead of thrown, since an exception leaving a destructor ends
    // the program. In the loop, a directory gets its permissions back before the increment tries
    // to open it.
    std::error_code ec;
    // Tests may have taken permissions away; give them back so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempFolder::Resolve(std::string_view relative) const {
    return m_path / engine::ResourcePath::ToFileSystem(relative);
}

std::filesystem::path TempFolder::Write(std::string_view file, const Bytes& bytes) const {
    const auto target = Resolve(file);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open too: the stream is then already in a failed state and the write does
    // nothing.
    if (!out) throw std::runtime_error("cannot write test file " + target.string());
    return target;
}

}  // namespace assets_test

/*
 * Checks a block-caching file reader against temporary files whose bytes are known. The tests read
 * at many offsets and lengths, count through fileReads how often the reader really goes to the
 * file, and use SDL streams opened on it. Each test writes its own pattern file, which must stay
 * in scope while the reader uses it, because the folder belongs to it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/platform/TempFolder.h"
#include "engine/render/sdl/FontFileReader.h"

namespace {

using engine::FontFileReader;
constexpr std::size_t kBlock = FontFileReader::kBlockBytes;

// A file whose every byte differs from its neighbours', so a read from the wrong place shows.
struct PatternFile {
    // Declared before path, which is built from it.
    engine::test::TempFolder folder;
    std::string path = (folder.path() / "font.ttf").string();
    std::vector<std::uint8_t> bytes;

    explicit PatternFile(std::size_t size) : bytes(size) {
        // i * 7 alone would repeat every 256 bytes and make aligned pieces of the file look alike.
        // The i / 251 term shifts the pattern: byte 0 is 0, while byte 256 is 1792 + 1, which is 1
        // modulo 256.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a reader opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    }
};

TEST(FontFileReader, ReadsTheFilesBytesWhereverAsked) {
    // Large enough for a direct read that starts inside the file, with 100 extra bytes so that the
    // size is not simply a sum of whole units.
    const std::size_t size = FontFileReader::kDirectBytes + 3 * kBlock + 100;
    const PatternFile file(size);
    FontFileReader reader(file.path);
    EXPECT_EQ(reader.size(), size);
    struct Case {
        std::uint64_t offset;
        std::size_t count;
        std::size_t expected;
    };
    const Case cases[] = {
        {0, 4, 4},                                                                   // the start
        {kBlock - 3, 10, 10},                                                        // across a block's end
        {kBlock + 17, 2 * kBlock, 2 * kBlock},                                       // over three blocks
        {5, FontFileReader::kDirectBytes, FontFileReader::kDirectBytes},             // large: straight from the file
        {size - 10, 50, 10},                                                         // past the end: what there is
        {size - 3000, FontFileReader::kDirectBytes, 3000},                           // large, past the end
        {size, 8, 0},                                                                // at the end
        {10 * size, 8, 0},                                                           // beyond it
    };
    for (const Case& c : cases) {
        // The 0xEE filling makes stray writes visible: after a short read the rest of the buffer
        // must still hold it. The checks are ASSERTs so that one wrong offset does not report
        // thousands of bytes.
        std::vector<std::uint8_t> out(c.count, 0xEE);
        ASSERT_EQ(reader.Read(c.offset, out.data(), c.count), c.expected) << c.offset << "+" << c.count;
        for (std::size_t i = 0; i < c.expected; ++i)
            ASSERT_EQ(out[i], file.bytes[c.offset + i]) << "byte " << c.offset + i;
        for (std::size_t i = c.expected; i < c.count; ++i) ASSERT_EQ(out[i], 0xEE) << "written past what was read";
    }
}

TEST(FontFileReader, ReadsEachBlockFromTheFileOnceWhileItIsKept) {
    const PatternFile file((FontFileReader::kBlocks + 8) * kBlock);
    FontFileReader reader(file.path);
    std::uint8_t out[16];
    // Three passes of small overlapping-free reads, 40 bytes apart, may touch the file only once
    // for each block.
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t at = 0; at < 4 * kBlock; at += 40) reader.Read(at, out, sizeof out);
    EXPECT_EQ(reader.fileReads(), 4u) << "small reads of four blocks";

    // Reading every block once more than the cache holds lets the oldest go, and no more.
    for (std::size_t block = 0; block < FontFileReader::kBlocks + 8; ++block) reader.Read(block * kBlock, out, 1);
    const std::size_t afterSweep = reader.fileReads();
    // Four reads from the passes above, plus the sweep over kBlocks + 8 blocks, of which the first
    // four were still cached: kBlocks + 4 new ones.
    EXPECT_EQ(afterSweep, 4u + FontFileReader::kBlocks + 4);
    reader.Read((FontFileReader::kBlocks + 7) * kBlock, out, 1);
    EXPECT_EQ(reader.fileReads(), afterSweep) << "the newest block is kept";
    // Block 0 was pushed out by the sweep, so it costs one more file read and must come back with
    // the right bytes.
    reader.Read(0, out, 1);
    EXPECT_EQ(reader.fileReads(), afterSweep + 1) << "the oldest block was let go";
    EXPECT_EQ(out[0], file.bytes[0]);
}

// Both streams come from one reader, so moving the first must leave the second at 0.
TEST(FontFileReader, AStreamKeepsItsOwnPosition) {
    const PatternFile file(2 * kBlock);
    FontFileReader reader(file.path);
    SDL_RWops* first = reader.OpenStream();
    SDL_RWops* second = reader.OpenStream();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(SDL_RWsize(first), static_cast<Sint64>(2 * kBlock));
    EXPECT_EQ(SDL_RWseek(first, 100, RW_SEEK_SET), 100);
    EXPECT_EQ(SDL_RWseek(first, 50, RW_SEEK_CUR), 150);
    std::uint8_t out[4] = {};
    // SDL counts objects, not bytes: two objects of 2 bytes take bytes 150 to 153 and leave the
    // position at 154.
    EXPECT_EQ(SDL_RWread(first, out, 2, 2), 2u);
    EXPECT_EQ(out[0], file.bytes[150]);
    EXPECT_EQ(out[3], file.bytes[153]);
    EXPECT_EQ(SDL_RWtell(first), 154);
    EXPECT_EQ(SDL_RWtell(second), 0);
    // One byte is left from here, too few for a 2-byte object, so the read returns 0. Seeking
    // before the start gives -1, and writing is refused with 0.
    EXPECT_EQ(SDL_RWseek(second, -1, RW_SEEK_END), static_cast<Sint64>(2 * kBlock - 1));
    EXPECT_EQ(SDL_RWread(second, out, 2, 1), 0u) << "half an object is not an object";
    EXPECT_EQ(SDL_RWseek(second, -1, RW_SEEK_SET), -1);
    EXPECT_EQ(SDL_RWwrite(second, out, 1, 1), 0u);
    SDL_RWclose(first);
    SDL_RWclose(second);
}

// The error has to come from the constructor, as nothing is read here.
TEST(FontFileReader, AMissingFileIsNamed) {
    try {
        FontFileReader reader("/nonexistent/font.ttf");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttf"), std::string::npos) << e.what();
    }
}

}  // namespace

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_RWops;

namespace engine {

// Reads the font file for FreeType through a small cache of aligned blocks.
//
// FreeType asks for a few bytes at a time all over the file (a glyph's outline, its advance, its
// place in the index), thousands of times for a screen of Chinese text. Read through the file,
// each ask costs a seek and a read; read through a mapping of the file, each first touch maps the
// 64 KB around it, and a few screens of text keep 2 MB of a 5 MB font resident. Here a small ask
// reads the aligned block it falls in once, and later asks there copy from memory; a large one
// (a whole table, read when the font is opened) goes straight from the file into its buffer.
// The cache keeps at most kBlocks blocks, letting the least recently used one go.
//
// Used from one thread at a time, like the faces that read through it.
class FontFileReader {
public:
    static constexpr std::size_t kBlockBytes = 1024;
    static constexpr std::size_t kBlocks = 128;
    // Reads this large go straight from the file.
    static constexpr std::size_t kDirectBytes = 4096;

    // Throws std::runtime_error naming the file when it cannot be opened or is not a file.
    explicit FontFileReader(std::string path);
    ~FontFileReader();
    FontFileReader(const FontFileReader&) = delete;
    FontFileReader& operator=(const FontFileReader&) = delete;

    std::uint64_t size() const { return m_size; }
    // Copies up to `count` bytes from `offset` into `out` and returns how many it copied: fewer
    // only at the end of the file, or when the file cannot be read (then SDL's error says why).
    std::size_t Read(std::uint64_t offset, void* out, std::size_t count);
    // A stream over the file with a position of its own, for SDL_ttf; closing it frees it. The
    // reader must outlive it.
    SDL_RWops* OpenStream();

    // Reads from the file itself so far: what keeps the system calls few.
    std::size_t fileReads() const { return m_fileReads; }

private:
    struct Block {
        std::uint64_t index = 0;
        std::uint64_t lastUse = 0;
        std::size_t bytes = 0;  // short only for the file's last block
        std::unique_ptr<std::byte[]> data;
    };

    const Block* Find(std::uint64_t index);
    // Reads `count` bytes at `offset` from the file into `out`; false when the file fails first.
    bool ReadFile(std::uint64_t offset, std::byte* out, std::size_t count);

    std::string m_path;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::vector<Block> m_blocks;
    std::uint64_t m_uses = 0;
    std::size_t m_fileReads = 0;
};

}  // namespace engine

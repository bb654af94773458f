/*
 * Serves small blocks from 64 KiB chunks, in 32 size classes 16 bytes apart. Allocate reuses a
 * freed block of the class first and otherwise cuts the next one from the class's current chunk;
 * Free puts blocks back on that class's list, and the chunks are kept. Sizes of 0 or above 512 go
 * to the general heap, so Free must get the same size as Allocate did.
 */
#include "engine/core/ComponentPool.h"

#include <memory>
#include <new>
#include <vector>

namespace engine {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 512;  // bigger components come from the general heap
constexpr std::size_t kClasses = kLargest / kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;

// Written into the freed block itself, where even the smallest class has room for it.
struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
};

// Chunks start on a cache line, so a 64-byte component occupies exactly one.
struct Chunk {
    void operator()(char* p) const noexcept { ::operator delete(p, std::align_val_t(64)); }
};

struct Pools {
    SizeClass classes[kClasses];
    std::vector<std::unique_ptr<char, Chunk>> chunks;
};

Pools& ThePools() {
    // Never destroyed: components of static lifetime may be freed during exit.
    static Pools* pools = new Pools();
    return *pools;
}

// Rounds up to whole granules, counted from 0: 16 gives class 0, and 40 gives 55 / 16 - 1 = 2,
// blocks of 48 bytes. Size 0 would wrap around, so callers rule it out first.
std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* ComponentPool::Allocate(std::size_t size) {
    if (size == 0 || size > kLargest) return ::operator new(size);
    Pools& p = ThePools();
    SizeClass& c = p.classes[ClassOf(size)];
    if (c.free) {
        FreeBlock* b = c.free;
        c.free = b->next;
        return b;
    }
    const std::size_t block = (ClassOf(size) + 1) * kGranule;
    if (c.cursor == nullptr || c.cursor + block > c.end) {
        p.chunks.emplace_back(static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(64))));
        c.cursor = p.chunks.back().get();
        c.end = c.cursor + kChunkBytes;
    }
    void* out = c.cursor;
    c.cursor += block;
    return out;
}

void ComponentPool::Free(void* ptr, std::size_t size) noexcept {
    if (!ptr) return;
    if (size == 0 || size > kLargest) {
        ::operator delete(ptr);
        return;
    }
    SizeClass& c = ThePools().classes[ClassOf(size)];
    auto* b = static_cast<FreeBlock*>(ptr);
    b->next = c.free;
    c.free = b;
}

}  // namespace engine

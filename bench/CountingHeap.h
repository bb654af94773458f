#pragma once
// Counts the heap in use, through operator new and pugixml's allocation functions alike, for
// benchmarks that report peak memory. It replaces the global operator new and delete, so only
// one source file of a benchmark program includes it.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <pugixml.hpp>

namespace bench_support {

struct HeapCount {
    std::size_t live = 0;
    std::size_t peak = 0;
};
inline HeapCount g_heap;

// Kept out of line, so the compiler does not pair the malloc and free here with new and delete.
[[gnu::noinline]] inline void* Counted(std::size_t size) {
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) return nullptr;
    *block = size;
    g_heap.live += size;
    g_heap.peak = std::max(g_heap.peak, g_heap.live);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

[[gnu::noinline]] inline void Uncounted(void* p) {
    if (!p) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    g_heap.live -= *block;
    std::free(block);
}

// Routes pugixml's own allocations through the count too; call once at the start of main.
inline void CountPugixmlHeap() { pugi::set_memory_management_functions(Counted, Uncounted); }

// Peak heap above what was in use before, over one run of `work`.
template <class F>
std::size_t PeakOf(F&& work) {
    const std::size_t before = g_heap.live;
    g_heap.peak = before;
    work();
    return g_heap.peak - before;
}

}  // namespace bench_support

void* operator new(std::size_t size) {
    if (void* p = bench_support::Counted(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { bench_support::Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { bench_support::Uncounted(p); }

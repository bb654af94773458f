#pragma once
#include <cstddef>

namespace engine {

// Memory for components, by size class. Components of one class then sit side by side, so
// the per-frame walk over thousands of them reads memory in order instead of hopping between
// objects, names and child lists. Main thread only, like everything that makes components.
class ComponentPool {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size) noexcept;
};

}  // namespace engine

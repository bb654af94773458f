// A wasm memory grows and never shrinks, and its allocator keeps no per-thread heaps: there is
// nothing to tune and nothing to give back.
#include "engine/player/Heap.h"

namespace engine {

void TuneHeapForPictures() {}

void TrimHeap() {}

}  // namespace engine

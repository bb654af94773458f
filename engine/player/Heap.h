#pragma once

namespace engine {

// The allocator's own settings and calls, which only the desktop's allocator (glibc's) has:
// HeapGlibc.cpp there, web/Heap.cpp in the browser, whose wasm memory only ever grows.

// Pictures are large blocks made on the raster workers and freed on the drawing thread. With a
// fixed threshold each gets its own mapping and goes back to the system when freed; the
// allocator's moving threshold would put them in its heaps, which freeing does not shrink.
void TuneHeapForPictures();

// Gives the free pages inside the heap back to the system.
void TrimHeap();

}  // namespace engine

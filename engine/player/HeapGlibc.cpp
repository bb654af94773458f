/*
 * Fixes glibc's mmap threshold at 256 KiB and trims with no padding kept.
 */
#include <malloc.h>

#include "engine/player/Heap.h"

namespace engine {

void TuneHeapForPictures() { mallopt(M_MMAP_THRESHOLD, 256 * 1024); }

void TrimHeap() { malloc_trim(0); }

}  // namespace engine

// A desktop's cache folder is on disk, so the rasters in it are there at the next launch.
#include "engine/render/sdl/RasterDiskCache.h"

namespace engine {

bool RasterDiskCache::DefaultFolderOutlivesRun() { return true; }

}  // namespace engine

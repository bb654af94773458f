// The browser's home folder is in the page's memory and goes with the page: rasters written
// there serve only this run. (The data folder does outlive the page, but it is read whole at
// every start, so rasters kept there would slow each start instead.)
#include "engine/render/sdl/RasterDiskCache.h"

namespace engine {

bool RasterDiskCache::DefaultFolderOutlivesRun() { return false; }

}  // namespace engine

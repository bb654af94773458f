#pragma once
#include <string>

namespace engine {

// Where a program finds its assets when the command line names none, from the program's own
// folder so that an installed tree works wherever it is moved: first `<bin>/../share/<name>`
// (the installed layout), then the folder named by the file `<bin>/<name>.assets` (which the
// build writes beside a program in the build tree, pointing at the source assets). When
// neither holds a Resources folder it returns the installed location, so the error names it.
std::string DefaultAssetsFolder(const std::string& programName);

}  // namespace engine

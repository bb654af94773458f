#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

// `vesk assets check [FOLDER]`: reads every picture, sound, template and scene of an assets
// folder as the game would and reports what would go wrong when it plays: parts of pictures
// that are not drawn, pictures or sounds the engine refuses (too large, cut short, past what
// the sound device plays), documents that do not read, and fields that name a file which is not
// there. `registerModule` registers the game's component kinds, which its documents use.
// Exit status: 0 with no problem, 1 with problems, 2 when it cannot run.
int RunAssetsTool(const std::vector<std::string>& args, const std::function<void()>& registerModule);
int RunAssetsTool(const std::vector<std::string>& args, const std::function<void()>& registerModule, std::ostream& out,
                  std::ostream& err);
const char* AssetsToolUsage();

}  // namespace engine

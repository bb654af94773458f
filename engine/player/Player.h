#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The program people run: sets the engine up from the command line, registers the game
// module (`registerModule`), opens the window (or runs headless), loads the first scene and
// plays, or plays a script. Returns the process exit status: 0 on success, 1 when a script
// check failed, 2 for a command line, script or set-up that cannot be used.
int RunPlayer(const std::vector<std::string>& args, const std::function<void()>& registerModule,
              const std::string& defaultAssets);

}  // namespace engine

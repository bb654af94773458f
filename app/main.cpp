/*
 * Runs the story tool, the assets tool or, by default, the player, chosen by the first argument,
 * and exits with its result.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/player/AssetsLocation.h"
#include "engine/player/AssetsTool.h"
#include "engine/player/Options.h"
#include "engine/player/Player.h"
#include "framework/FrameworkKinds.h"
#include "game/GameModule.h"
#include "game/storytools/StoryTool.h"

namespace {
// Handed over as a callback, which main does not call itself; the story tool is run without it.
void RegisterEverything() {
    Vesk::Basic::RegisterFrameworkKinds();
    RegisterGameModule();
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "story") return RunStoryTool({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "assets") return engine::RunAssetsTool({args.begin() + 1, args.end()}, RegisterEverything);
    // Tested after the tool names, so "story --help" passes --help on to the story tool, while "x
    // --help" prints all three usages and exits with 0.
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        args.end()) {
        std::fputs(engine::PlayerUsage(), stdout);
        std::fputs(StoryToolUsage(), stdout);
        std::fputs(engine::AssetsToolUsage(), stdout);
        return 0;
    }
    return engine::RunPlayer(args, RegisterEverything, engine::DefaultAssetsFolder("vesk"));
}

#include <string>
#include <vector>

#include "engine/player/Player.h"
#include "framework/ui/CameraAdaptive.h"
#include "game/GameModule.h"
#include "game/storytools/StoryTool.h"

namespace {
void RegisterEverything() {
    Vesk::Basic::CameraAdaptive::RegisterKind();
    RegisterGameModule();
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "story") return RunStoryTool({args.begin() + 1, args.end()});
    return engine::RunPlayer(args, RegisterEverything, VESK_SOURCE_DIR "/assets");
}

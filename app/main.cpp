#include <string>
#include <vector>

#include "engine/player/Player.h"
#include "framework/ui/CameraAdaptive.h"
#include "game/GameModule.h"

namespace {
void RegisterEverything() {
    Vesk::Basic::CameraAdaptive::RegisterKind();
    RegisterGameModule();
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return engine::RunPlayer(args, RegisterEverything, VESK_SOURCE_DIR "/assets");
}

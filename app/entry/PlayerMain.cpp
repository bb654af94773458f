// The entry point of a game built on the engine and the framework outside this tree. The game
// defines VeskRegisterGame(), which registers its component kinds and its panels; the program
// finds its assets from its own name and folder (see DefaultAssetsFolder).
#include <filesystem>
#include <string>
#include <vector>

#include "engine/player/AssetsLocation.h"
#include "engine/player/Player.h"
#include "framework/FrameworkKinds.h"

void VeskRegisterGame();

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "vesk";
    return engine::RunPlayer(
        args,
        [] {
            Vesk::Basic::RegisterFrameworkKinds();
            VeskRegisterGame();
        },
        engine::DefaultAssetsFolder(name));
}

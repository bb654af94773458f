/*
 * Asks the engine's resources store to load the asset at a path as a sprite or a clip, and turns
 * the outcome into a phrase: empty for a loaded asset, one wording for a load that gives nothing,
 * another for a load that throws.
 */
#include "game/storytools/StoreAssets.h"

#include <exception>

#include "engine/assets/AudioClip.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Sprite.h"

namespace {

template <class T>
std::string FaultOf(const std::string& path, const char* what) {
    try {
        if (engine::ResourcesStore::Instance().Load<T>(path)) return "";
        return std::string("names no ") + what + " in the resources store";
    } catch (const std::exception& e) {
        // The file is there, but the game would get none from it either.
        return std::string("names a ") + what + " that cannot be loaded (" + e.what() + ")";
    }
}

}  // namespace

std::string StoreAssets::SpriteFault(const std::string& path) const { return FaultOf<engine::Sprite>(path, "sprite"); }

std::string StoreAssets::ClipFault(const std::string& path) const { return FaultOf<engine::AudioClip>(path, "clip"); }

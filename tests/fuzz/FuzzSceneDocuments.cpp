// Arbitrary bytes, read as a template or a scene document (the first byte picks which) with
// every component kind of the game registered and the shipped resources store behind it, then
// built and torn down again with the engine it was built in. Reading may refuse with a
// ResourceError (a DocumentError, or an asset the document names) and nothing else; a document
// it accepts must build.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/DocumentReader.h"
#include "engine/assets/ResourceError.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UIKinds.h"
#include "game/GameModule.h"

namespace {

void RegisterOnce() {
    static const bool registered = [] {
        engine::Log::SetEnabled(false);
        engine::RegisterUIKinds();
        engine::AudioSource::RegisterKind();
        RegisterGameModule();
        engine::ResourcesStore::Instance().SetRoot(VESK_SOURCE_DIR "/assets/Resources");
        return true;
    }();
    (void)registered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RegisterOnce();
    if (size == 0) return 0;
    // An engine of each input's own: what one document leaves behind (objects its components
    // made, tasks, delayed calls) is torn down with it, so no input sees another's, and no engine
    // is left for the program's exit to destroy after the object table it looks objects up in.
    engine::Engine engine;
    const auto form = data[0] % 2 == 0 ? engine::DocumentReader::Form::Template : engine::DocumentReader::Form::Scene;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const engine::Document document = engine::DocumentReader::Read(text, {{}, "fuzz"}, form);
        for (engine::GameObject* top : document.Instantiate(nullptr)) engine::Object::DestroyImmediate(top);
    } catch (const engine::ResourceError&) {
    }
    return 0;
}

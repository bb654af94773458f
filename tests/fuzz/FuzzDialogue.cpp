// Arbitrary bytes, read as a dialogue node of the fairy tale with the shipped resources store
// behind it (for the pictures it names). Reading may refuse with a ResourceError and nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assets/ResourceError.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/core/Log.h"
#include "game/haylow/DialogueNode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::Log::SetEnabled(false);
        engine::ResourcesStore::Instance().SetRoot(VESK_SOURCE_DIR "/assets/Resources");
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto node = Haylow::DialogueNode::FromText(text, "fuzz.dialogue", "Fuzz/Node");
        for (const auto& choice : node->SelelctButtons) (void)choice.NextDialogue.path();
    } catch (const engine::ResourceError&) {
    }
    return 0;
}

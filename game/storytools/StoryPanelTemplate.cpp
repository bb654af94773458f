#include "game/storytools/StoryPanelTemplate.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIKinds.h"
#include "framework/ui/Helper.h"
#include "game/story/PATH.h"

namespace {

constexpr const char* kCharacterRoot = "SceneCharacterNode-Background";

// Destroys the made panel whatever happens while it is counted.
struct MadeObject {
    engine::GameObject* object;
    ~MadeObject() {
        if (object) engine::Object::DestroyImmediate(object);
    }
};

}  // namespace

std::size_t StoryPanelTemplate::ChoiceButtons() {
    // Outside the player nothing has registered the UI kinds the template places; a running game
    // has, and its kinds stay as they are.
    if (!engine::TypeRegistry::Instance().Find(std::type_index(typeid(engine::Button)))) engine::RegisterUIKinds();

    const std::shared_ptr<engine::Template> panel =
        engine::ResourcesStore::Instance().Load<engine::Template>(PATH::PATH_PANEL_SCENEUI);
    if (!panel)
        throw std::runtime_error(std::string("the resources store has no story panel template \"") +
                                 PATH::PATH_PANEL_SCENEUI + "\"");

    // Counted on a made panel, the way the panel finds its buttons, so the count cannot differ
    // from the game's.
    std::optional<engine::Engine> own;
    if (!engine::Engine::Exists()) own.emplace();
    const MadeObject made{panel->Instantiate()};
    engine::GameObject* character = Vesk::Basic::Helper::FindChild(made.object, kCharacterRoot);
    if (!character)
        throw std::runtime_error(std::string("the story panel template \"") + PATH::PATH_PANEL_SCENEUI +
                                 "\" has no character root \"" + kCharacterRoot + "\"");
    return Vesk::Basic::Helper::FindChilds<engine::Button>(character).size();
}

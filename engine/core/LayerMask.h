#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Layers 0 to 31 of objects, and masks of them (bit n set: layer n included). Layers 0
// "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water" and 5 "UI" have names; the
// others are known by number only.
class LayerMask {
public:
    static constexpr int Default = 0;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int AllLayers = ~0;

    // The layer of that name; -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // The name of the layer; "" for an unnamed layer or a number outside 0..31.
    static std::string LayerToName(int layer);
    // The mask of the named layers; a name no layer has raises std::invalid_argument naming it.
    static int GetMask(const std::vector<std::string>& names);
    // A layer written as its name or as its number "0" to "31"; -1 when it is neither.
    static int Parse(std::string_view text);
};

}  // namespace engine

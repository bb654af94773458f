/*
 * Converts between layer names, numbers and bit masks through one table whose index is the layer
 * number. NameToLayer is the shared lookup: GetMask turns its -1 into an exception, while Parse
 * hands it on.
 */
#include "engine/core/LayerMask.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace engine {
namespace {

constexpr std::array<std::string_view, 32> kNames = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return "";
    return std::string(kNames[static_cast<std::size_t>(layer)]);
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    unsigned mask = 0;
    for (const std::string& n : names) {
        const int layer = NameToLayer(n);
        if (layer < 0) throw std::invalid_argument("LayerMask.GetMask: no layer is named \"" + n + "\"");
        // "Water" (4) and "UI" (5) give 16 | 32 = 48; a repeated name changes nothing.
        mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

int LayerMask::Parse(std::string_view text) {
    int layer = -1;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), layer);
    // Only a text that is a number throughout counts as one: "5" gives 5, "32" gives -1, and "5x"
    // is looked up as a name.
    if (ec == std::errc() && p == text.data() + text.size()) return layer >= 0 && layer <= 31 ? layer : -1;
    return NameToLayer(text);
}

}  // namespace engine

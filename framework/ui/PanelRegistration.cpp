/*
 * Checks panel bindings as they are added and builds panels from the stored entries. A rejected
 * entry throws before it reaches the table, so Entries holds only bindings with a path and a real
 * layer. Paths are not compared, so two entries may share one.
 */
#include "framework/ui/PanelRegistration.h"

#include <stdexcept>

namespace Vesk::Basic {

std::vector<PanelRegistration::Entry>& PanelRegistration::Table() {
    static std::vector<Entry> table;
    return table;
}

void PanelRegistration::Add(Entry entry) {
    const std::string& path = entry.binding.PrefabPath;
    if (path.empty()) throw std::invalid_argument("panel binding without a panel path");
    if (entry.binding.UIPanelLayerType == UIPaneLLayerType::NOEN)
        throw std::invalid_argument("panel \"" + path + "\" is bound to the layer NOEN, which has no layer parent");
    // An enum class can carry a number outside its enumerators, such as 4 from a cast, so the
    // range is checked as well.
    const int layer = static_cast<int>(entry.binding.UIPanelLayerType);
    if (layer < static_cast<int>(UIPaneLLayerType::BOTTOM) || layer > static_cast<int>(UIPaneLLayerType::TOP))
        throw std::invalid_argument("panel \"" + path + "\" is bound to an unknown layer " + std::to_string(layer));
    Table().push_back(std::move(entry));
}

const std::vector<PanelRegistration::Entry>& PanelRegistration::Entries() { return Table(); }

std::shared_ptr<UIPanel> PanelRegistration::Create(const Entry& entry, engine::RectTransform* rect) {
    std::shared_ptr<UIPanel> panel = entry.create(entry.binding.PrefabPath, entry.binding.UIPanelLayerType, rect);
    // Kept apart from the constructor because Build calls shared_from_this, which works only once
    // a shared_ptr owns the panel.
    panel->Build();
    return panel;
}

namespace detail {
void ResetPanelRegistration() { PanelRegistration::Table().clear(); }
}  // namespace detail

}  // namespace Vesk::Basic

#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/ui/BindUIPanelAttribute.h"
#include "framework/ui/UIPanel.h"

namespace engine {
class RectTransform;
}

namespace Vesk::Basic {

namespace detail {
// Empties the table (a fresh start for tests).
void ResetPanelRegistration();
}  // namespace detail

// The panel registration table: the bound panel classes, in the order the game module lists
// them, each with its binding and a factory. The panel system creates one panel per entry.
class PanelRegistration {
public:
    using Factory = std::function<std::shared_ptr<UIPanel>(const std::string& path, UIPaneLLayerType layer,
                                                           engine::RectTransform* rect)>;
    struct Entry {
        BindUIPanelAttribute binding;
        Factory create;
    };

    // Registers T with the binding it declares as T::Bind.
    template <class T>
    static void Add() {
        Add<T>(T::Bind);
    }
    template <class T>
    static void Add(const BindUIPanelAttribute& binding) {
        static_assert(std::is_base_of_v<UIPanel, T> && !std::is_same_v<UIPanel, T>,
                      "only classes derived from UIPanel are panels");
        Add(Entry{binding, [](const std::string& path, UIPaneLLayerType layer, engine::RectTransform* rect) {
                      return std::shared_ptr<UIPanel>(new T(path, layer, rect));
                  }});
    }
    // Throws std::invalid_argument for an empty panel path or a layer other than BOTTOM, MID
    // and TOP: NOEN has no layer parent to place the panel under, and saying so here names the
    // mistake where it is made rather than when the panel system starts.
    static void Add(Entry entry);
    static const std::vector<Entry>& Entries();

    // Constructs the panel of an entry and runs the rest of its construction.
    static std::shared_ptr<UIPanel> Create(const Entry& entry, engine::RectTransform* rect);

private:
    friend void detail::ResetPanelRegistration();
    static std::vector<Entry>& Table();
};

}  // namespace Vesk::Basic

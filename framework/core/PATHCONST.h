#pragma once

namespace Vesk::Basic {

// The framework's fixed paths and names.
struct PATHCONST {
    static constexpr const char* PATH_UIROOT = "UI/UIRoot";
    static constexpr const char* PATH_PANEL_LOAD = "UI/Panel-Load";
    static constexpr const char* PATH_SCENE_LOAD = "01-Load";
    // The module whose classes fill the manager and panel registration tables.
    static constexpr const char* PATH_ASSEMBLY = "vesk_game";
};

}  // namespace Vesk::Basic

#pragma once
#include <string>
#include <utility>

#include "framework/ui/UIPaneLLayerType.h"

namespace Vesk::Basic {

// The binding of a panel class: its layer and its panel path (the template's resource path,
// also the panel's registry key). Each entry of the panel registration table carries one.
class BindUIPanelAttribute {
public:
    BindUIPanelAttribute(UIPaneLLayerType type, std::string prefabPath)
        : UIPanelLayerType(type), PrefabPath(std::move(prefabPath)) {}

    UIPaneLLayerType UIPanelLayerType;
    std::string PrefabPath;
};

}  // namespace Vesk::Basic

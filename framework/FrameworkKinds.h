#pragma once

namespace Vesk::Basic {

// Registers the component kinds the framework brings, so that documents can place them, and the
// screens its panel system makes as those the game may show next (engine::NextScreens). A
// program calls it once, before its game module registers and before any scene is read.
void RegisterFrameworkKinds();

}  // namespace Vesk::Basic

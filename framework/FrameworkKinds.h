#pragma once

namespace Vesk::Basic {

// Registers the component kinds the framework brings, so that documents can place them. A
// program calls it once, before its game module registers and before any scene is read.
void RegisterFrameworkKinds();

}  // namespace Vesk::Basic

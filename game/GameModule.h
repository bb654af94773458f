#pragma once

// Registers everything the game module brings: its component kinds (so documents can place
// them), its asset kinds, and its entries in the framework's manager and panel tables. The
// program calls it once, before any scene or template is read.
void RegisterGameModule();

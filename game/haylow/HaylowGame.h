#pragma once

// Registers the fairy-tale dialogue game: its component kinds (the panels, the panel switcher,
// the node table), the "DialogueNode" asset kind, and what its scene relies on beyond it: the
// chest reward module (manager and panel) and the animator the chest shakes with.
void RegisterHaylowGame();

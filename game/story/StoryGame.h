#pragma once

// Registers what the story scene needs from the game module: the entry object's component
// kind and, in this order, the story panel and the start panel in the panel registration table.
void RegisterStoryGame();

#pragma once

class AdEmpty;

// The live ad relay, for the story game's ad requests. Throws std::logic_error naming the
// action when there is none: the relay lives in the game-selection scene, and a story entered
// without it cannot ask for an ad (nor be granted a reward).
AdEmpty& RequireAdEmpty(const char* action);

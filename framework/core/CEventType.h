#pragma once

namespace Vesk::Basic {

// Event kinds of the event bus.
enum class CEventType : int {
    NONE = -1,
    LOADING_PROGRESS = 0,
    STARTGAME = 1,
};

}  // namespace Vesk::Basic

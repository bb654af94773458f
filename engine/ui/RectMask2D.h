#pragma once
#include "engine/core/Component.h"

namespace engine {

// Clips everything below it (and its own graphic) to its rectangle: a graphic outside any
// of its active masks is neither drawn nor hit, and one partly outside is drawn cut.
class RectMask2D : public Component {};

}  // namespace engine

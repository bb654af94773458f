#pragma once
#include "engine/core/Component.h"

namespace engine {

// Marks a scene that plays only in landscape. While one is live, Platform letterboxes an
// upright screen: the game is laid out and drawn whole in a 16:9 band across the screen,
// centred, and the bars above and below keep the main camera's background colour.
class LandscapeOnly : public Component {
protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline int s_live = 0;
};

}  // namespace engine

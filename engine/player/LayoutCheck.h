#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Color.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/Rect.h"

namespace engine {

class Button;
class GameObject;
class Graphic;

// What a player would find wrong with the UI on screen now: a control off the screen or out
// of the safe area, cut by a mask, under another graphic, a label cut short or too faint. The
// play scripts' pointer commands and layout checks ask it, so a script cannot press what a
// player could not. All rectangles are screen pixels, y-down.
class LayoutCheck {
public:
    // Where a graphic's content lands: an image's fitted sprite, a text's lines, else its
    // rectangle; without the masks.
    static Rect DrawnRect(const Graphic& g);
    // An object's drawn rectangle (its own graphic's, else its RectTransform's) cut by its
    // masks and the screen; none when it has no rectangle. Empty when nothing of it shows.
    static std::optional<Rect> VisibleRect(const GameObject& go);

    // Where a press on the object lands: the centre of what shows of it. A fault when nothing
    // shows: off screen, or clipped away by a mask.
    struct Press {
        glm::vec2 at{0.0f};
        std::string fault;  // empty when it can be pressed
    };
    static Press PressPoint(const GameObject& go);

    // Empty when the object lies wholly on the screen and, where one is set, in the safe area,
    // at least `margin` canvas units in from their edges; else what sticks out, and by how much.
    static std::string OffScreenFault(const GameObject& go, float margin = 0.0f);

    // WCAG 2's relative luminance and contrast ratio, of the colours as drawn (sRGB).
    static double Luminance(const Color& c);
    static double ContrastRatio(const Color& a, const Color& b);
    // Labels need 4.5 : 1, large titles (kLargeTextUnits canvas units and up) 3 : 1.
    static constexpr int kLargeTextUnits = 56;
    static constexpr float kSmallestTextPixels = 12.0f;

    // Every button and shown label of the view on top (everything above the last graphic that
    // covers the whole screen and takes presses): on screen, not under anything drawn later
    // (its own children aside), pressable where it shows, its text whole, large enough and in
    // contrast with what is drawn beneath it. `beneath` is the frame drawn without any text.
    struct Report {
        std::vector<std::string> faults;
        int controls = 0;
        double lowestContrast = 0.0;  // 0 when no label was measured
        std::string lowestContrastAt;
    };
    static Report CheckView(const PixelImage& beneath);
};

}  // namespace engine

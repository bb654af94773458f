#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
// How a root canvas scales its reference resolution onto the screen. MatchWidthOrHeight blends
// the width and height factors by matchWidthOrHeight; Expand takes the smaller, so the whole
// reference rectangle is always on screen and the canvas grows along the longer side; Shrink
// takes the larger, so the canvas never exceeds the reference along either side.
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// The root of a tree of UI objects. A root canvas (one with no canvas above it) covers the
// whole screen: its size is the screen size (Platform::screenWidth/Height, pixels) divided by
// its scale factor, in canvas units, y-up, origin at the lower-left corner.
//
// Draw order: camera canvases below overlay canvases; within each, lower sortingOrder first,
// then hierarchy order. A canvas nested under another is laid out like any RectTransform and
// draws in place, in its parent canvas's hierarchy order, unless it sets overrideSorting: then
// it is ordered among the root canvases by its own sortingOrder. Both modes map canvas units
// onto the whole screen the same way; a camera canvas's worldCamera is for the drawing.
class Canvas : public Component {
public:
    RenderMode renderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode m) { m_renderMode = m; }
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* camera);
    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    bool overrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool on) { m_overrideSorting = on; }
    const glm::vec2& referenceResolution() const { return m_referenceResolution; }
    // Raises std::invalid_argument naming the value unless both sides are positive.
    void SetReferenceResolution(glm::vec2 resolution);
    ScreenMatchMode screenMatchMode() const { return m_screenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { m_screenMatchMode = mode; }
    // With MatchWidthOrHeight: 0 scales by width, 1 by height; between, the two factors blend logarithmically, so 0.5
    // is their geometric mean. Clamped to 0..1.
    float matchWidthOrHeight() const { return m_match; }
    void SetMatchWidthOrHeight(float match);

    // Pixels per canvas unit. A nested canvas uses its root's.
    float scaleFactor() const;
    // In canvas units: the screen for a root canvas, its own rectangle for a nested one.
    glm::vec2 size() const;

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The canvas this one draws into (nearest above), null for a root.
    Canvas* parentCanvas() const;

protected:
    void Awake() override;

private:
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_worldCamera;
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
    glm::vec2 m_referenceResolution{1920.0f, 1080.0f};
    ScreenMatchMode m_screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_match = 0.0f;
};

}  // namespace engine

#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace engine {

// A sprite (or, without one, a plain rectangle of its colour) stretched over the rectangle.
// Filled images show only fillAmount of it: Horizontal and Vertical cut from fillOrigin's side
// (0: left/bottom, 1: right/top); Radial360 sweeps around the centre, starting at fillOrigin
// (0 bottom, 1 right, 2 top, 3 left), clockwise or not.
class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }
    Type type() const { return m_type; }
    void SetType(Type t) { m_type = t; }
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod m) { m_fillMethod = m; }
    int fillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(int origin) { m_fillOrigin = origin; }
    bool fillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool on) { m_fillClockwise = on; }
    float fillAmount() const { return m_fillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool on) { m_preserveAspect = on; }
    // The sprite keeps its proportions and covers the whole rectangle, what overhangs it cut
    // off evenly on both sides: a backdrop that fills any screen undistorted while the
    // rectangle, and what is anchored to it, stays as laid out. preserveAspect wins over it.
    bool envelopeAspect() const { return m_envelopeAspect; }
    void SetEnvelopeAspect(bool on) { m_envelopeAspect = on; }

    // Asks the drawing to make `sprite` ready at this image's place, for a SetSprite soon after
    // (the picture of the next screen), without showing it. The few latest requests are kept
    // until the next drawn frame takes them.
    void Prepare(std::shared_ptr<Sprite> sprite);
    struct Preparation {
        Ref<Image> image;
        std::shared_ptr<Sprite> sprite;
    };
    static std::vector<Preparation> TakePreparations();
    static constexpr std::size_t kMaxPreparations = 64;

    // Where the sprite goes, in pixels: the whole rectangle, or with preserveAspect the largest
    // centred part of it with the sprite's proportions.
    Rect ContentScreenRect() const;

private:
    std::shared_ptr<Sprite> m_sprite;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    int m_fillOrigin = 0;
    bool m_fillClockwise = true;
    float m_fillAmount = 1.0f;
    bool m_preserveAspect = false;
    bool m_envelopeAspect = false;

    static std::vector<Preparation> s_preparations;
};

}  // namespace engine

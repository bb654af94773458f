/*
 * Measures where UI content lands on the screen and reports what a player could not see, read or
 * press. The single-object questions start from the object's drawn rectangle, cut it by its masks
 * and compare it with the screen. CheckView works on the whole draw list, whose order says what
 * lies above what: it finds where the top view begins, collects its buttons and labels, drops the
 * hidden ones and tests the rest. It needs the current UI and a picture of the same frame drawn
 * without text, since contrast is read from those pixels.
 */
#include "engine/player/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIInput.h"

namespace engine {
namespace {

// Layout arithmetic in floats lands a hair off whole pixels.
constexpr float kSlack = 0.5f;

Rect ScreenBounds() {
    return {0.0f, 0.0f, static_cast<float>(Platform::screenWidth()), static_cast<float>(Platform::screenHeight())};
}

std::string Quoted(const GameObject& go) { return "\"" + go.Path() + "\""; }

// Rounds up, so that a message does not understate a distance: 20.2 reads as 21.
std::string Pixels(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::ceil(v));
    return buf;
}

// Works out the block the lines fill inside the text's box. Preferred sizes are in canvas units
// and become pixels through pixelsPerUnit. Wrapping text is held to the box's width and truncated
// text to its height; other text may be larger than the box, which makes the spare space negative
// and lets the block stick out.
Rect TextBlock(const Text& text) {
    const RectTransform* rt = text.rectTransform();
    if (!rt) return {};
    const Rect box = rt->ScreenRect();
    const float unit = rt->pixelsPerUnit();
    float width = text.preferredWidth() * unit;
    float height = text.preferredHeight() * unit;
    if (text.horizontalOverflow() == HorizontalWrapMode::Wrap) width = std::min(width, box.width);
    if (text.verticalOverflow() == VerticalWrapMode::Truncate) height = std::min(height, box.height);
    // The alignment counts row by row through a grid of three by three. A value of 4 gives 0.5
    // across and 0.5 down, so a block 80 wide in a box of 200 starts 60 in from the left.
    const int a = static_cast<int>(text.alignment());
    const float across = static_cast<float>(a % 3) * 0.5f;  // left, centre, right
    const float down = static_cast<float>(a / 3) * 0.5f;    // upper, middle, lower
    return {box.x + (box.width - width) * across, box.y + (box.height - height) * down, width, height};
}

// The first live graphic on the object itself.
const Graphic* OwnGraphic(const GameObject& go) {
    for (const Graphic* g : go.GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) return g;
    return nullptr;
}

// A live graphic decides before the RectTransform does, because a fitted sprite or a short text
// can fill less than its rectangle. VisibleRect, PressPoint and OffScreenFault all start here, so
// they agree on what the object covers.
std::optional<Rect> DrawnRectOf(const GameObject& go) {
    if (const Graphic* g = OwnGraphic(go)) return LayoutCheck::DrawnRect(*g);
    if (const auto* rt = go.GetComponent<RectTransform>()) return rt->ScreenRect();
    return std::nullopt;
}

// The innermost live mask on the object or above it.
const GameObject* InnermostMask(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        for (const RectMask2D* m : t->gameObject().GetComponents<RectMask2D>())
            if (m->isActiveAndEnabled()) return &t->gameObject();
    return nullptr;
}

// Words how far r sticks out of the bounds, or gives an empty string when it fits within kSlack. A
// rectangle at x 1000 and 100 wide, in bounds 1080 wide, gives "20 px past the right edge";
// several edges are joined with "and".
std::string Overhang(const Rect& r, const Rect& bounds) {
    const struct {
        float by;
        const char* edge;
    } sides[] = {{bounds.x - r.x, "left"},
                 {bounds.y - r.y, "top"},
                 {r.x + r.width - (bounds.x + bounds.width), "right"},
                 {r.y + r.height - (bounds.y + bounds.height), "bottom"}};
    std::string out;
    for (const auto& side : sides) {
        if (side.by <= kSlack) continue;
        out += (out.empty() ? "" : " and ") + Pixels(side.by) + " px past the " + side.edge + " edge";
    }
    return out;
}

// The slack is granted at each edge, so a panel that ends 0.4 px short of the screen's edge still
// counts as covering it.
bool Covers(const Rect& r, const Rect& inner) {
    return r.x <= inner.x + kSlack && r.y <= inner.y + kSlack && r.x + r.width >= inner.x + inner.width - kSlack &&
           r.y + r.height >= inner.y + inner.height - kSlack;
}

Rect Clipped(const Rect& r, const std::optional<Rect>& clip) { return clip ? r.Intersect(*clip) : r; }

Color ColorAt(const PixelImage& image, int x, int y) {
    const PixelImage::Rgba p = image.At(x, y);
    return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, 1.0f};
}

// The contrast a label has against what lies beneath its lines: the tenth-lowest percentile
// over the pixels there, so a stray pixel of a neighbour does not decide, but a light patch
// under part of the text does. The label's own alpha blends it into each pixel, as drawing does.
double ContrastBeneath(const Color& text, const Rect& block, const PixelImage& beneath) {
    // The drawing holds the device's screen; the label's block is in the view's pixels.
    const float sx = static_cast<float>(beneath.width) / static_cast<float>(Platform::deviceWidth());
    const float sy = static_cast<float>(beneath.height) / static_cast<float>(Platform::deviceHeight());
    const Platform::PixelArea view = Platform::viewArea();
    // Moves the block from the view's origin to the device's before scaling it to the picture.
    const float left = block.x + static_cast<float>(view.x), top = block.y + static_cast<float>(view.y);
    const int x0 = std::max(0, static_cast<int>(left * sx));
    const int y0 = std::max(0, static_cast<int>(top * sy));
    const int x1 = std::min(beneath.width, static_cast<int>(std::ceil((left + block.width) * sx)));
    const int y1 = std::min(beneath.height, static_cast<int>(std::ceil((top + block.height) * sy)));
    // With no pixels to measure the answer is 0, below any contrast CheckView asks for, so such a
    // label is reported as too faint.
    if (x1 <= x0 || y1 <= y0) return 0.0;
    // About sixty samples across and twenty down are plenty for a label's background.
    const int stepX = std::max(1, (x1 - x0) / 60);
    // A block 300 pixels wide and 40 high is read at every 5th column and every 2nd row, 1200
    // samples in all. The step is at least 1, so small blocks are read whole.
    const int stepY = std::max(1, (y1 - y0) / 20);
    std::vector<double> ratios;
    for (int y = y0; y < y1; y += stepY)
        for (int x = x0; x < x1; x += stepX) {
            const Color under = ColorAt(beneath, x, y);
            // Luminance takes no notice of alpha, so the blending has to happen before the ratio
            // is taken: black at half alpha over white is measured as mid grey on white.
            const Color drawn{text.r * text.a + under.r * (1 - text.a), text.g * text.a + under.g * (1 - text.a),
                              text.b * text.a + under.b * (1 - text.a), 1.0f};
            ratios.push_back(LayoutCheck::ContrastRatio(drawn, under));
        }
    // With 1200 samples this is index 120, so the 120 lowest do not count. Under ten samples it is
    // index 0, the lowest of all. nth_element puts just that one in its place, which is enough
    // here.
    const auto nth = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 10);
    std::nth_element(ratios.begin(), nth, ratios.end());
    return *nth;
}

struct Control {
    // Index into the draw list; whatever has a higher index is drawn later, and so above.
    std::size_t item;
    GameObject* go;
    Button* button;  // null for a label
    const Text* text;
    // The drawn rectangle after the masks, but not cut by the screen.
    Rect shown;
};

}  // namespace

Rect LayoutCheck::DrawnRect(const Graphic& g) {
    if (const auto* image = dynamic_cast<const Image*>(&g)) return image->ContentScreenRect();
    if (const auto* text = dynamic_cast<const Text*>(&g)) return TextBlock(*text);
    const RectTransform* rt = g.rectTransform();
    return rt ? rt->ScreenRect() : Rect{};
}

std::optional<Rect> LayoutCheck::VisibleRect(const GameObject& go) {
    const std::optional<Rect> drawn = DrawnRectOf(go);
    if (!drawn) return std::nullopt;
    return Clipped(*drawn, UIDrawList::MaskClipOf(go)).Intersect(ScreenBounds());
}

LayoutCheck::Press LayoutCheck::PressPoint(const GameObject& go) {
    const std::optional<Rect> drawn = DrawnRectOf(go);
    if (!drawn) return {{}, Quoted(go) + " has no rectangle to press"};
    // The screen is tried before the masks, so an object that is both off screen and masked is
    // reported as off screen.
    const Rect unmasked = drawn->Intersect(ScreenBounds());
    if (unmasked.empty())
        return {{}, Quoted(go) + " is off screen: " + Overhang(*drawn, ScreenBounds()) + " of the screen"};
    const Rect shown = Clipped(unmasked, UIDrawList::MaskClipOf(go));
    // The rectangle still had an area on the screen before this cut, so it is the mask that
    // emptied it.
    if (shown.empty()) return {{}, Quoted(go) + " is clipped away by the mask of " + Quoted(*InnermostMask(go))};
    return {shown.center(), {}};
}

// Gives the first fault it finds, trying the masks, then the screen, then the safe area. An object
// that is partly masked is judged by the part that shows, so a list row hanging out of its
// viewport is no fault.
std::string LayoutCheck::OffScreenFault(const GameObject& go, float margin) {
    const std::optional<Rect> drawn = DrawnRectOf(go);
    if (!drawn) return "it has no rectangle";
    Rect shown = Clipped(*drawn, UIDrawList::MaskClipOf(go));
    if (shown.empty()) return "nothing of it shows: its masks clip it away";
    std::string within;
    if (margin > 0.0f) {
        // The margin goes round the object: it must fit inside as it did without one.
        const auto* rt = go.GetComponent<RectTransform>();
        const Canvas* canvas = rt ? rt->rootCanvas() : nullptr;
        const float px = margin * (canvas ? canvas->scaleFactor() : 1.0f);
        // Grown after the masks have cut, so a mask cannot take the margin away. A margin of 20
        // units at a scale of 1.5 adds 30 px on each side, 60 to the width and to the height.
        shown = {shown.x - px, shown.y - px, shown.width + 2 * px, shown.height + 2 * px};
        within = " with its margin of " + Pixels(margin) + " units";
    }
    const Rect screen = ScreenBounds();
    const std::string screenName = Pixels(screen.width) + "×" + Pixels(screen.height) + " screen";
    if (std::string out = Overhang(shown, screen); !out.empty()) return "it reaches" + within + " " + out + " of the " + screenName;
    const auto a = Platform::safeArea();
    const Rect safe{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.width),
                    static_cast<float>(a.height)};
    if (std::string out = Overhang(shown, safe); !out.empty()) return "it reaches" + within + " " + out + " of the safe area";
    return {};
}

double LayoutCheck::Luminance(const Color& c) {
    const auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, which puts white at 1 and black at 0.
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double LayoutCheck::ContrastRatio(const Color& a, const Color& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, black and white give 1.05 / 0.05, which is 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

LayoutCheck::Report LayoutCheck::CheckView(const PixelImage& beneath) {
    const std::vector<UIDrawItem> items = UIDrawList::Build();
    const Rect screen = ScreenBounds();
    const auto drawnOf = [&](const UIDrawItem& item) { return Clipped(DrawnRect(*item.graphic), item.clip); };

    // What lies under a full-screen graphic that takes presses is not part of the view.
    std::size_t first = 0;
    // Later hits overwrite earlier ones, so the topmost cover decides. With covers at items 3 and
    // 6 the view starts at 7; the cover itself is left out. Its alpha is not asked for, so an
    // invisible one that takes presses counts too.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Graphic& g = *items[i].graphic;
        if (g.raycastTarget() && CanvasGroup::EffectiveBlocksRaycasts(g.gameObject()) &&
            Covers(Clipped(items[i].screenRect, items[i].clip), screen))
            first = i + 1;
    }

    std::vector<Control> controls;
    for (std::size_t i = first; i < items.size(); ++i) {
        const UIDrawItem& item = items[i];
        GameObject& go = item.graphic->gameObject();
        const auto* text = dynamic_cast<const Text*>(item.graphic);
        Button* button = nullptr;
        // The button goes with its object's first live graphic, so an object with several graphics
        // does not list the same button twice.
        for (Button* b : go.GetComponents<Button>())
            if (b->isActiveAndEnabled() && OwnGraphic(go) == item.graphic) button = b;
        // What is drawn fully transparent (a panel faded out by its canvas group) is not shown.
        if (item.color.a <= 0.0f) continue;
        // A button counts even without text. The label on a button's child object is a control of
        // its own, with its own checks.
        if (button || (text && !text->text().empty())) controls.push_back({i, &go, button, text, drawnOf(item)});
    }

    // A control wholly under a later graphic that takes presses (a tip over its panel) is hidden
    // by it, as the view beneath a full-screen one is; only what shows is checked.
    std::erase_if(controls, [&](const Control& c) {
        for (std::size_t j = c.item + 1; j < items.size(); ++j) {
            const Graphic& g = *items[j].graphic;
            // A button's own children, such as its label, lie over it by design and do not hide
            // it.
            if (g.transform().IsChildOf(c.go->transform())) continue;
            // The cover must be fully opaque and take presses. Under anything less the control
            // stays in the list and is checked below.
            if (g.raycastTarget() && CanvasGroup::EffectiveBlocksRaycasts(g.gameObject()) && items[j].color.a >= 1.0f &&
                Covers(drawnOf(items[j]), c.shown))
                return true;
        }
        return false;
    });

    Report report;
    report.controls = static_cast<int>(controls.size());
    const auto fault = [&](const GameObject& go, const std::string& what) {
        report.faults.push_back(Quoted(go) + " " + what);
    };
    for (const Control& c : controls) {
        if (std::string off = OffScreenFault(*c.go); !off.empty()) fault(*c.go, off);
        // Stricter than the hiding test above: any visible later graphic that overlaps the control
        // counts, be it half transparent or deaf to presses. The first one found is reported and
        // the search stops, so a control gets at most one such fault.
        for (std::size_t j = c.item + 1; j < items.size(); ++j) {
            const UIDrawItem& above = items[j];
            if (above.color.a <= 0.0f || above.graphic->transform().IsChildOf(c.go->transform())) continue;
            if (const auto* t = dynamic_cast<const Text*>(above.graphic); t && t->text().empty()) continue;
            if (!drawnOf(above).Overlaps(c.shown)) continue;
            fault(*c.go, "is under " + Quoted(above.graphic->gameObject()));
            break;
        }
        if (c.button) {
            const Press press = PressPoint(*c.go);
            // Asks the UI's own hit test what a press at that point would reach. When PressPoint
            // has no point to give, nothing is added, since OffScreenFault above deals with
            // objects that are masked or off screen.
            Button* reached = press.fault.empty() ? UIInput::ButtonAt(press.at) : nullptr;
            if (press.fault.empty() && reached != c.button) {
                const Graphic* top = UIInput::GraphicAt(press.at);
                fault(*c.go, "takes no press: it lands on " + (top ? Quoted(top->gameObject()) : std::string("nothing")));
            }
        }
        if (!c.text) continue;
        const Text& t = *c.text;
        const RectTransform* rt = t.rectTransform();
        const float unit = rt ? rt->pixelsPerUnit() : 1.0f;
        // Both heights are in canvas units. Text that may overflow is not cut, so it is left to
        // the screen and overlap checks, which see its full block.
        if (rt && t.verticalOverflow() == VerticalWrapMode::Truncate && t.preferredHeight() > rt->size().y + kSlack)
            fault(*c.go, "is cut short: its text needs " + Pixels(t.preferredHeight()) + " units of height and has " +
                             Pixels(rt->size().y));
        // Judged in screen pixels, not units: size 24 at 0.4 pixels per unit is 9.6 px, under the
        // limit of 12, and is reported as 10 px.
        if (static_cast<float>(t.fontSize()) * unit < kSmallestTextPixels)
            fault(*c.go, "is too small to read: " + Pixels(static_cast<float>(t.fontSize()) * unit) + " px");
        const double contrast = ContrastBeneath(items[c.item].color, c.shown, beneath);
        const double needed = t.fontSize() >= kLargeTextUnits ? 3.0 : 4.5;
        if (contrast < needed) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "is too faint: contrast %.2f : 1 where %.1f : 1 is needed", contrast, needed);
            fault(*c.go, buf);
        }
        // The empty path marks that no label has been measured yet. Without that test the starting
        // value of 0 would stand, as a contrast ratio is at least 1.
        if (report.lowestContrastAt.empty() || contrast < report.lowestContrast) {
            report.lowestContrast = contrast;
            report.lowestContrastAt = c.go->Path();
        }
    }
    return report;
}

}  // namespace engine

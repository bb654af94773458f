/*
 * Makes the UI components, and a few scene ones, known to the TypeRegistry by name, each with its
 * properties as a getter and a setter. RegisterUIKinds is the entry point: it names the enum
 * values first, then adds the kinds group by group. Most properties pass member functions straight
 * through. Properties that point at another object go through lambdas that wrap the pointer in a
 * Ref, and event properties expose the event's persistent calls. The name strings are separate
 * from the C++ names, so whatever looks a kind or property up by name depends on the strings
 * staying as they are.
 */
#include "engine/ui/UIKinds.h"

#include "engine/assets/AssetField.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/AudioListener.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/OrientationLayout.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TapArea.h"
#include "engine/ui/Text.h"
#include "engine/view/Camera.h"
#include "engine/view/LandscapeOnly.h"

namespace engine {
namespace {

// The limits travel as metadata beside the getter and setter, and nothing here clamps a value.
// Integer arguments convert, so Range(0, 1) gives a min of 0.0 and a max of 1.0.
FieldMeta Range(float min, float max) {
    FieldMeta m;
    m.hasRange = true;
    m.min = min;
    m.max = max;
    return m;
}

// The lists hold names without values, so a name's place in its list is what ties it to an
// enumerator. They must follow the order of the enum's declaration: TextAnchor::MiddleCenter has
// the value 4 and its name stands fifth. An enumerator added in the middle of an enum needs its
// name added at the same place here.
void RegisterEnums() {
    EnumNames::Register<RenderMode>({"ScreenSpaceOverlay", "ScreenSpaceCamera"});
    EnumNames::Register<ScreenMatchMode>({"MatchWidthOrHeight", "Expand", "Shrink"});
    EnumNames::Register<Image::Type>({"Simple", "Filled"});
    EnumNames::Register<Image::FillMethod>({"Horizontal", "Vertical", "Radial360"});
    EnumNames::Register<TextAnchor>({"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                                     "LowerLeft", "LowerCenter", "LowerRight"});
    EnumNames::Register<HorizontalWrapMode>({"Wrap", "Overflow"});
    EnumNames::Register<VerticalWrapMode>({"Truncate", "Overflow"});
    EnumNames::Register<FontStyle>({"Normal", "Bold"});
    EnumNames::Register<AspectRatioFitter::AspectMode>(
        {"None", "WidthControlsHeight", "HeightControlsWidth", "FitInParent", "EnvelopeParent"});
    EnumNames::Register<ContentSizeFitter::FitMode>({"Unconstrained", "PreferredSize"});
    EnumNames::Register<Scrollbar::Direction>({"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
}

// Kinds that place, scale, group or clip what is drawn. The rectangle kinds expose the inputs of
// the layout, such as anchors and sizeDelta, and not computed results such as the screen
// rectangle.
void RegisterLayout(TypeRegistry& r) {
    r.Register<RectTransform>("RectTransform")
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta);

    // worldCamera needs lambdas because its property type is Ref<Camera> while SetWorldCamera
    // takes what get() returns; an empty reference therefore reaches the setter as null.
    // overrideSorting and sortingOrder decide which layer the canvas is drawn in and when, so
    // setting them can also change what a press hits.
    r.Register<Canvas>("Canvas")
        .Property("renderMode", &Canvas::renderMode, &Canvas::SetRenderMode)
        .Property(
            "worldCamera", [](const Canvas& c) { return Ref<Camera>(c.worldCamera()); },
            [](Canvas& c, const Ref<Camera>& cam) { c.SetWorldCamera(cam.get()); })
        .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
        .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting)
        .Property("referenceResolution", &Canvas::referenceResolution, &Canvas::SetReferenceResolution)
        .Property("screenMatchMode", &Canvas::screenMatchMode, &Canvas::SetScreenMatchMode)
        .Property("matchWidthOrHeight", &Canvas::matchWidthOrHeight, &Canvas::SetMatchWidthOrHeight, Range(0, 1));

    // alpha and blocksRaycasts are separate on purpose of use: a group faded to 0 still stops
    // presses unless blocksRaycasts is turned off as well.
    r.Register<CanvasGroup>("CanvasGroup")
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha, Range(0, 1))
        .Property("interactable", &CanvasGroup::interactable, &CanvasGroup::SetInteractable)
        .Property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
        .Property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::SetIgnoreParentGroups);

    // Only the vertical fit can be reached by name.
    r.Register<ContentSizeFitter>("ContentSizeFitter")
        .Property("verticalFit", &ContentSizeFitter::verticalFit, &ContentSizeFitter::SetVerticalFit);

    r.Register<AspectRatioFitter>("AspectRatioFitter")
        .Property("aspectMode", &AspectRatioFitter::aspectMode, &AspectRatioFitter::SetAspectMode)
        .Property("aspectRatio", &AspectRatioFitter::aspectRatio, &AspectRatioFitter::SetAspectRatio);

    // Registered by name alone: the kind has no properties to set.
    r.Register<SafeArea>("SafeArea");

    // The first five properties match RectTransform's five one for one under a portrait prefix. A
    // layout property added there has no portrait counterpart until it is added here too.
    r.Register<OrientationLayout>("OrientationLayout")
        .Property("portraitAnchorMin", &OrientationLayout::portraitAnchorMin, &OrientationLayout::SetPortraitAnchorMin)
        .Property("portraitAnchorMax", &OrientationLayout::portraitAnchorMax, &OrientationLayout::SetPortraitAnchorMax)
        .Property("portraitPivot", &OrientationLayout::portraitPivot, &OrientationLayout::SetPortraitPivot)
        .Property("portraitAnchoredPosition", &OrientationLayout::portraitAnchoredPosition,
                  &OrientationLayout::SetPortraitAnchoredPosition)
        .Property("portraitSizeDelta", &OrientationLayout::portraitSizeDelta, &OrientationLayout::SetPortraitSizeDelta)
        .Property("portraitSprite", &OrientationLayout::portraitSprite, &OrientationLayout::SetPortraitSprite);

    r.Register<RectMask2D>("RectMask2D");
}

// Graphic is registered as a kind of its own and also serves as the base of Image and Text.
void RegisterGraphics(TypeRegistry& r) {
    r.Register<Graphic>("Graphic")
        .Property("color", &Graphic::color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget);

    // Base links the kind to Graphic, where color and raycastTarget are registered, so only what
    // Image adds is listed. Of these, only fillAmount has a range; fillOrigin is passed on without
    // one.
    r.Register<Image>("Image")
        .Base<Graphic>()
        .Property("sprite", &Image::sprite, &Image::SetSprite)
        .Property("type", &Image::type, &Image::SetType)
        .Property("fillMethod", &Image::fillMethod, &Image::SetFillMethod)
        .Property("fillOrigin", &Image::fillOrigin, &Image::SetFillOrigin)
        .Property("fillClockwise", &Image::fillClockwise, &Image::SetFillClockwise)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount, Range(0, 1))
        .Property("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect)
        .Property("envelopeAspect", &Image::envelopeAspect, &Image::SetEnvelopeAspect);

    // SetFontSize raises std::invalid_argument unless the size is positive, so setting fontSize by
    // name can fail where the other Text setters simply store the value. No range is attached to
    // say so beforehand.
    r.Register<Text>("Text")
        .Base<Graphic>()
        .Property("text", &Text::text, &Text::SetText)
        .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
        .Property("alignment", &Text::alignment, &Text::SetAlignment)
        .Property("horizontalOverflow", &Text::horizontalOverflow, &Text::SetHorizontalOverflow)
        .Property("verticalOverflow", &Text::verticalOverflow, &Text::SetVerticalOverflow)
        .Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing)
        .Property("fontStyle", &Text::fontStyle, &Text::SetFontStyle);
}

// Kinds that answer the pointer or a key. What they do when used is carried as lists of
// PersistentCall, so it can be read and set like any other property.
void RegisterControls(TypeRegistry& r) {
    // onClick stands for the event's persistent calls and not for the event itself. The setter
    // takes its list by value and moves it on, which saves a second copy. Press is the one method
    // registered here that can be called by name; the other entries are properties.
    r.Register<Button>("Button")
        .Property("interactable", &Button::interactable, &Button::SetInteractable)
        .Property(
            "targetGraphic", [](const Button& b) { return Ref<Graphic>(b.targetGraphic()); },
            [](Button& b, const Ref<Graphic>& g) { b.SetTargetGraphic(g.get()); })
        .Property("normalColor", &Button::normalColor, &Button::SetNormalColor)
        .Property("highlightedColor", &Button::highlightedColor, &Button::SetHighlightedColor)
        .Property("pressedColor", &Button::pressedColor, &Button::SetPressedColor)
        .Property("disabledColor", &Button::disabledColor, &Button::SetDisabledColor)
        .Property(
            "onClick", [](const Button& b) { return b.onClick().persistentCalls(); },
            [](Button& b, std::vector<PersistentCall> calls) { b.onClick().SetPersistentCalls(std::move(calls)); })
        .Method("Press", &Button::Press);

    // A BackKey can name a button, carry calls of its own, or have both set; nothing here makes
    // one exclude the other.
    r.Register<BackKey>("BackKey")
        .Property(
            "button", [](const BackKey& k) { return Ref<Button>(k.button()); },
            [](BackKey& k, const Ref<Button>& b) { k.SetButton(b.get()); })
        .Property(
            "onBack", [](const BackKey& k) { return k.onBack().persistentCalls(); },
            [](BackKey& k, std::vector<PersistentCall> calls) { k.onBack().SetPersistentCalls(std::move(calls)); });

    // onTap has a const and a mutable overload. The getter's const parameter selects the first and
    // the setter's plain reference the second, which SetPersistentCalls needs.
    r.Register<TapArea>("TapArea").Property(
        "onTap", [](const TapArea& a) { return a.onTap().persistentCalls(); },
        [](TapArea& a, std::vector<PersistentCall> calls) { a.onTap().SetPersistentCalls(std::move(calls)); });

    // value and size are both fractions from 0 to 1 by their metadata, whichever way direction
    // points.
    r.Register<Scrollbar>("Scrollbar")
        .Property("value", &Scrollbar::value, &Scrollbar::SetValue, Range(0, 1))
        .Property("size", &Scrollbar::size, &Scrollbar::SetSize, Range(0, 1))
        .Property("direction", &Scrollbar::direction, &Scrollbar::SetDirection)
        .Property(
            "handleRect", [](const Scrollbar& s) { return Ref<RectTransform>(s.handleRect()); },
            [](Scrollbar& s, const Ref<RectTransform>& h) { s.SetHandleRect(h.get()); })
        .Property("interactable", &Scrollbar::interactable, &Scrollbar::SetInteractable);

    // content, viewport and the two scroll bars are references to other objects, wrapped and
    // unwrapped as for Canvas. Each can be set alone and in any order as far as this table goes,
    // and an empty reference passes null to its setter.
    r.Register<ScrollRect>("ScrollRect")
        .Property(
            "content", [](const ScrollRect& s) { return Ref<RectTransform>(s.content()); },
            [](ScrollRect& s, const Ref<RectTransform>& c) { s.SetContent(c.get()); })
        .Property(
            "viewport", [](const ScrollRect& s) { return Ref<RectTransform>(s.viewport()); },
            [](ScrollRect& s, const Ref<RectTransform>& v) { s.SetViewport(v.get()); })
        .Property("horizontal", &ScrollRect::horizontal, &ScrollRect::SetHorizontal)
        .Property("vertical", &ScrollRect::vertical, &ScrollRect::SetVertical)
        .Property(
            "horizontalScrollbar", [](const ScrollRect& s) { return Ref<Scrollbar>(s.horizontalScrollbar()); },
            [](ScrollRect& s, const Ref<Scrollbar>& b) { s.SetHorizontalScrollbar(b.get()); })
        .Property(
            "verticalScrollbar", [](const ScrollRect& s) { return Ref<Scrollbar>(s.verticalScrollbar()); },
            [](ScrollRect& s, const Ref<Scrollbar>& b) { s.SetVerticalScrollbar(b.get()); })
        .Property("scrollSensitivity", &ScrollRect::scrollSensitivity, &ScrollRect::SetScrollSensitivity);
}

// None of the numbers has a range, so an odd value, such as a near plane beyond the far one, goes
// to the Camera setters as it is.
void RegisterScene(TypeRegistry& r) {
    r.Register<Camera>("Camera")
        .Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic)
        .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
        .Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView)
        .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane)
        .Property("backgroundColor", &Camera::backgroundColor, &Camera::SetBackgroundColor)
        .Property("depth", &Camera::depth, &Camera::SetDepth);

    // Both are registered by name alone, without properties.
    r.Register<AudioListener>("AudioListener");
    r.Register<LandscapeOnly>("LandscapeOnly");
}

}  // namespace

// The enum names go to EnumNames and the kinds to the one shared registry. Canvas is registered
// with a Ref<Camera> property before Camera itself, so a kind may refer to one that is registered
// later. A new kind belongs in one of the four groups; left out of them, it stays unknown to the
// registry as far as this function is concerned.
void RegisterUIKinds() {
    RegisterEnums();
    TypeRegistry& r = TypeRegistry::Instance();
    RegisterLayout(r);
    RegisterGraphics(r);
    RegisterControls(r);
    RegisterScene(r);
}

}  // namespace engine

#include "engine/ui/UIDrawList.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// A canvas drawn as a unit: a root canvas, or a nested one that sorts itself.
struct Layer {
    Canvas* canvas;
    bool overlay;
    int order;
    std::size_t seq;  // hierarchy order among the layers
};

bool DrawsAsLayer(const Canvas& c) { return c.isActiveAndEnabled() && (c.isRootCanvas() || c.overrideSorting()); }

std::optional<Rect> Clip(const std::optional<Rect>& clip, const Rect& mask) {
    return clip ? clip->Intersect(mask) : mask;
}

bool HasLiveMask(const GameObject& go) {
    for (const RectMask2D* m : go.GetComponents<RectMask2D>())
        if (m->isActiveAndEnabled()) return true;
    return false;
}

Color TintFor(const Graphic& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        for (const Button* b : t->gameObject().GetComponents<Button>())
            if (b->isActiveAndEnabled() && b->targetGraphic() == &g) return b->CurrentTint();
    return Color::White();
}

class Builder {
public:
    Builder(std::vector<UIDrawItem>& out, bool withHidden) : m_out(out), m_withHidden(withHidden) {}

    void AddLayer(Canvas& canvas) {
        GameObject& go = canvas.gameObject();
        const RectTransform* rt = go.GetComponent<RectTransform>();
        if (!rt) return;
        m_scale = canvas.scaleFactor();
        m_screenHeight = static_cast<float>(Platform::screenHeight());
        // A nested layer is still cut by the masks above it.
        const Transform* parent = go.transform().parent();
        Walk(go, rt->placement(), parent ? UIDrawList::MaskClipOf(parent->gameObject()) : std::nullopt, &canvas);
    }

private:
    void Walk(GameObject& go, const RectTransform::Placement& placement, std::optional<Rect> clip, Canvas* canvas) {
        const Rect screen = ToScreen(placement.canvasRect);
        if (HasLiveMask(go)) clip = Clip(clip, screen);
        for (const auto& c : go.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !(m_withHidden || g->isActiveAndEnabled())) continue;
            if (clip && !m_withHidden && !clip->Overlaps(screen)) continue;
            Color color = g->color() * TintFor(*g);
            color.a *= CanvasGroup::EffectiveAlpha(go);
            m_out.push_back({g, canvas, screen, clip, color, m_scale});
        }
        Transform& t = go.transform();
        for (std::size_t i = 0; i < t.childCount(); ++i) {
            GameObject& child = t.GetChild(i).gameObject();
            if (!m_withHidden && !child.activeInHierarchy()) continue;
            Canvas* childCanvas = child.GetComponent<Canvas>();
            // A disabled canvas hides what it holds; a self-sorting one is drawn as its own layer.
            if (childCanvas && !m_withHidden && !childCanvas->isActiveAndEnabled()) continue;
            if (childCanvas && childCanvas->overrideSorting()) continue;
            const RectTransform* rt = child.GetComponent<RectTransform>();
            Walk(child, rt ? rt->PlaceIn(placement) : placement, clip, childCanvas ? childCanvas : canvas);
        }
    }

    Rect ToScreen(const Rect& r) const {
        return {r.x * m_scale, m_screenHeight - (r.y + r.height) * m_scale, r.width * m_scale, r.height * m_scale};
    }

    std::vector<UIDrawItem>& m_out;
    bool m_withHidden;
    float m_scale = 1.0f;
    float m_screenHeight = 0.0f;
};

}  // namespace

std::optional<Rect> UIDrawList::MaskClipOf(const GameObject& go) {
    std::optional<Rect> clip;
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (HasLiveMask(t->gameObject()))
            if (const auto* maskRect = t->gameObject().GetComponent<RectTransform>())
                clip = Clip(clip, maskRect->ScreenRect());
    return clip;
}

std::vector<UIDrawItem> UIDrawList::Build() { return Build(false); }

std::vector<UIDrawItem> UIDrawList::BuildWithHidden() { return Build(true); }

std::vector<UIDrawItem> UIDrawList::Build(bool withHidden) {
    std::vector<Layer> layers;
    const auto addLayers = [&](GameObject& go) {
        for (Canvas* c : go.GetComponents<Canvas>())
            if (withHidden ? (c->isRootCanvas() || c->overrideSorting()) : DrawsAsLayer(*c))
                layers.push_back({c, c->renderMode() == RenderMode::ScreenSpaceOverlay, c->sortingOrder(), layers.size()});
        return true;
    };
    if (withHidden) {
        for (Scene* scene : SceneManager::LoadedScenes())
            for (GameObject* root : scene->GetRootGameObjects()) root->Visit(true, addLayers);
    } else {
        GameObject::ForEachActive(addLayers);
    }
    std::sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        if (a.overlay != b.overlay) return !a.overlay;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });

    std::vector<UIDrawItem> out;
    Builder builder(out, withHidden);
    for (const Layer& layer : layers) builder.AddLayer(*layer.canvas);
    return out;
}

}  // namespace engine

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
    for (const auto& c : go.components())
        if (const auto* m = dynamic_cast<const RectMask2D*>(c.get()); m && m->isActiveAndEnabled()) return true;
    return false;
}

// What the walk needs of one object's components, found in one pass over them: the walk visits
// every object of every screen, hidden ones too when preparing, several times a frame.
struct Parts {
    std::vector<Graphic*> graphics;
    Canvas* canvas = nullptr;
    const RectTransform* rect = nullptr;
    bool liveMask = false;
};

// The live buttons and canvas groups of the objects from the root down to the one being
// walked, one level per object, so a graphic's tint and group alpha are looked up along the
// path instead of by walking up and asking every ancestor for its components again.
class AncestorPath {
public:
    void Push(const GameObject& go) {
        m_levels.push_back({m_buttons.size(), m_groups.size(), false});
        Level& level = m_levels.back();
        for (const auto& c : go.components()) {
            if (const auto* b = dynamic_cast<const Button*>(c.get()); b && b->isActiveAndEnabled()) m_buttons.push_back(b);
            if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->isActiveAndEnabled()) {
                m_groups.push_back(g);
                level.ignoresParents = level.ignoresParents || g->ignoreParentGroups();
            }
        }
    }
    void Pop() {
        m_buttons.resize(m_levels.back().firstButton);
        m_groups.resize(m_levels.back().firstGroup);
        m_levels.pop_back();
    }

    // The tint of the nearest live button (on the graphic's object or above) that targets it.
    Color TintFor(const Graphic& g) const {
        for (std::size_t i = m_levels.size(); i-- > 0;)
            for (std::size_t b = m_levels[i].firstButton; b < End(i, &Level::firstButton, m_buttons.size()); ++b)
                if (m_buttons[b]->targetGraphic() == &g) return m_buttons[b]->CurrentTint();
        return Color::White();
    }
    // The live groups' alphas multiplied from the object upwards, as CanvasGroup::EffectiveAlpha
    // does, stopping after a level with a group that ignores its parents.
    float Alpha() const {
        float alpha = 1.0f;
        for (std::size_t i = m_levels.size(); i-- > 0;) {
            for (std::size_t g = m_levels[i].firstGroup; g < End(i, &Level::firstGroup, m_groups.size()); ++g)
                alpha *= m_groups[g]->alpha();
            if (m_levels[i].ignoresParents) break;
        }
        return alpha;
    }

private:
    struct Level {
        std::size_t firstButton;
        std::size_t firstGroup;
        bool ignoresParents;
    };
    std::size_t End(std::size_t level, std::size_t Level::*first, std::size_t last) const {
        return level + 1 < m_levels.size() ? m_levels[level + 1].*first : last;
    }

    std::vector<Level> m_levels;
    std::vector<const Button*> m_buttons;
    std::vector<const CanvasGroup*> m_groups;
};

class Builder {
public:
    Builder(std::vector<UIDrawItem>& out, bool withHidden) : m_out(out), m_withHidden(withHidden) {}

    void AddLayer(Canvas& canvas) {
        GameObject& go = canvas.gameObject();
        const RectTransform* rt = go.GetComponent<RectTransform>();
        if (!rt) return;
        m_scale = canvas.scaleFactor();
        m_screenHeight = static_cast<float>(Platform::screenHeight());
        // The layer's ancestors still tint and fade what it draws.
        std::vector<const GameObject*> above;
        for (const Transform* t = go.transform().parent(); t; t = t->parent()) above.push_back(&t->gameObject());
        for (auto it = above.rbegin(); it != above.rend(); ++it) m_path.Push(**it);
        // A nested layer is still cut by the masks above it.
        const Transform* parent = go.transform().parent();
        Walk(go, Classify(go), rt->placement(), parent ? UIDrawList::MaskClipOf(parent->gameObject()) : std::nullopt, &canvas);
        for (std::size_t i = 0; i < above.size(); ++i) m_path.Pop();
    }

private:
    static Parts Classify(const GameObject& go) {
        Parts parts;
        for (const auto& c : go.components()) {
            Component* component = c.get();
            if (auto* g = dynamic_cast<Graphic*>(component)) parts.graphics.push_back(g);
            if (!parts.canvas)
                if (auto* canvas = dynamic_cast<Canvas*>(component)) parts.canvas = canvas;
            if (!parts.rect)
                if (const auto* rect = dynamic_cast<const RectTransform*>(component)) parts.rect = rect;
            if (const auto* m = dynamic_cast<const RectMask2D*>(component); m && m->isActiveAndEnabled()) parts.liveMask = true;
        }
        return parts;
    }

    void Walk(GameObject& go, const Parts& parts, const RectTransform::Placement& placement, std::optional<Rect> clip,
              Canvas* canvas) {
        const Rect screen = ToScreen(placement.canvasRect);
        if (parts.liveMask) clip = Clip(clip, screen);
        m_path.Push(go);
        for (Graphic* g : parts.graphics) {
            if (!(m_withHidden || g->isActiveAndEnabled())) continue;
            if (clip && !m_withHidden && !clip->Overlaps(screen)) continue;
            Color color = g->color() * m_path.TintFor(*g);
            color.a *= m_path.Alpha();
            m_out.push_back({g, canvas, screen, clip, color, m_scale});
        }
        Transform& t = go.transform();
        for (std::size_t i = 0; i < t.childCount(); ++i) {
            GameObject& child = t.GetChild(i).gameObject();
            if (!m_withHidden && !child.activeInHierarchy()) continue;
            const Parts childParts = Classify(child);
            Canvas* childCanvas = childParts.canvas;
            // A disabled canvas hides what it holds; a self-sorting one is drawn as its own layer.
            if (childCanvas && !m_withHidden && !childCanvas->isActiveAndEnabled()) continue;
            if (childCanvas && childCanvas->overrideSorting()) continue;
            const RectTransform* rt = childParts.rect;
            Walk(child, childParts, rt ? rt->PlaceIn(placement) : placement, clip, childCanvas ? childCanvas : canvas);
        }
        m_path.Pop();
    }

    Rect ToScreen(const Rect& r) const {
        return {r.x * m_scale, m_screenHeight - (r.y + r.height) * m_scale, r.width * m_scale, r.height * m_scale};
    }

    std::vector<UIDrawItem>& m_out;
    bool m_withHidden;
    float m_scale = 1.0f;
    float m_screenHeight = 0.0f;
    AncestorPath m_path;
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

std::vector<UIDrawItem> UIDrawList::Build() { return Build(false, nullptr); }

std::vector<UIDrawItem> UIDrawList::BuildWithHidden() { return Build(true, nullptr); }

std::vector<UIDrawItem> UIDrawList::BuildWithHidden(GameObject& top) { return Build(true, &top); }

std::vector<UIDrawItem> UIDrawList::Build(bool withHidden, GameObject* top) {
    std::vector<Layer> layers;
    const auto addLayers = [&](GameObject& go) {
        for (Canvas* c : go.GetComponents<Canvas>())
            if (withHidden ? (c->isRootCanvas() || c->overrideSorting()) : DrawsAsLayer(*c))
                layers.push_back({c, c->renderMode() == RenderMode::ScreenSpaceOverlay, c->sortingOrder(), layers.size()});
        return true;
    };
    if (top) {
        top->Visit(true, addLayers);
    } else if (withHidden) {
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

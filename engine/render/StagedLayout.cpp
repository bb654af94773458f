#include "engine/render/StagedLayout.h"

#include <typeindex>

#include "engine/assets/Document.h"
#include "engine/core/GameObject.h"
#include "engine/render/GraphicCommands.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/OrientationLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UIDrawList.h"

namespace engine {
namespace {

// What decides where a picture goes and which one it is; everything else, the game's own
// components above all, is left out of the copies.
bool PlacesOrDrawsPictures(const ComponentKind& kind) {
    const std::type_index t = kind.type;
    return t == typeid(RectTransform) || t == typeid(Canvas) || t == typeid(Image) || t == typeid(AspectRatioFitter) ||
           t == typeid(SafeArea) || t == typeid(OrientationLayout);
}

}  // namespace

StagedLayout::StagedLayout() {
    GameObject* top = GameObject::Create("staged layout");
    top->SetActive(false);
    m_top = top;
}

StagedLayout::~StagedLayout() {
    // Nothing under it was ever woken, so it goes without a lifecycle call.
    if (GameObject* top = m_top.get()) Object::DestroyImmediate(top);
}

std::vector<GameObject*> StagedLayout::Place(const Document& document, Transform* parent) {
    return document.Instantiate(parent ? parent : &m_top->transform(), nullptr, PlacesOrDrawsPictures);
}

std::vector<DrawCommand> StagedLayout::Pictures() {
    GameObject& top = *m_top;
    // In hierarchy order, as waking would: a parent's rectangle is in place before its children's.
    top.Visit(true, [](GameObject& go) {
        if (go.GetComponent<Canvas>()) RectTransform::Require(go);
        for (LayoutController* layout : go.GetComponents<LayoutController>()) layout->Settle();
        return true;
    });
    std::vector<DrawCommand> out;
    for (const UIDrawItem& item : UIDrawList::BuildWithHidden(top))
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) GraphicCommands::ForImage(*image, item, {}, out);
    return out;
}

}  // namespace engine

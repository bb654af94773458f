#pragma once
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "framework/ui/UIPaneLLayerType.h"

namespace engine {
class CanvasGroup;
class RectTransform;
}  // namespace engine

namespace Vesk::Basic {

class PanelRegistration;

// Base of the panels the panel stack manages: a plain object wrapping the root of its
// instantiated template, created hidden, once, by the panel registration table when the panel
// system is initialised. A concrete panel has a private constructor with exactly the
// parameters (path, layer, root rectangle), befriends PanelRegistration, declares its binding
// as `static inline const BindUIPanelAttribute Bind{layer, "UI/Panel-..."}`, and finds its
// children and sets itself up in InitData (calling the base first), not in its constructor:
// the set-up steps run after the constructor, when the overrides are in effect.
class UIPanel : public std::enable_shared_from_this<UIPanel> {
public:
    virtual ~UIPanel() = default;
    UIPanel(const UIPanel&) = delete;
    UIPanel& operator=(const UIPanel&) = delete;

    // The canvas group settings. When the panel's objects are gone (a scene load destroyed the
    // UI root before a Clear), there is nothing to show or hide and these do nothing.
    virtual void Show();    // alpha 1, interactable, blocks ray casts
    virtual void Hide();    // alpha 0, not interactable, lets ray casts through
    virtual void Pause();   // not interactable; alpha and ray casts unchanged
    virtual void Resume();  // interactable
    // A click of the panel's button whose object is named `btnName` (at the moment of the click).
    virtual void AddCallbackToBtn(const std::string& btnName);
    virtual void InitData();
    virtual void ClearData();

    std::string m_uiPrefabPath;
    UIPaneLLayerType m_layerType;
    engine::Ref<engine::RectTransform> m_rectTran;
    engine::Ref<engine::CanvasGroup> m_canvasGroup;

protected:
    UIPanel(std::string path, UIPaneLLayerType layer, engine::RectTransform* rect);

private:
    friend class PanelRegistration;

    // The rest of construction, run by the table right after the constructor: adds the canvas
    // group, wires every button below the root (inactive ones too) to AddCallbackToBtn, then
    // InitData and Hide.
    void Build();
};

}  // namespace Vesk::Basic

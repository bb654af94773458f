/*
 * Builds the UI root and its panels from templates and runs the stack that decides which of them
 * are shown. Initialize makes the root and hands over to GetAllUIPanel, which fills the registry
 * and starts an empty stack; pushes and pops then find panels in the registry by path and move
 * them on the stack. All state is static and stands or falls with the root object, so the public
 * operations other than Clear first go through ForgetIfItsSceneIsGone.
 */
#include "framework/ui/UISystemStatic.h"

#include <algorithm>
#include <stdexcept>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/StagedLayout.h"
#include "engine/ui/AudioListener.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"
#include "framework/assets/PrefabSystem.h"
#include "framework/assets/ResourceSystem.h"
#include "framework/core/PATHCONST.h"
#include "framework/ui/Helper.h"
#include "framework/ui/PanelRegistration.h"

namespace Vesk::Basic {

std::unique_ptr<UISystemStatic::Registry> UISystemStatic::m_uiPanelDic;
std::unique_ptr<std::vector<std::shared_ptr<UIPanel>>> UISystemStatic::m_uiPanelStack;
engine::Ref<engine::Camera> UISystemStatic::m_uiCamera;
engine::Ref<engine::Canvas> UISystemStatic::m_uiRoot;
engine::Ref<engine::GameObject> UISystemStatic::m_uiRootObject;
std::string UISystemStatic::m_uiRootPath = PATHCONST::PATH_UIROOT;
bool UISystemStatic::isInitialize = false;

namespace {

// Both GetAllUIPanel and StageAhead look the layer parent up by this name, so the UI root template
// needs children with exactly these names.
const char* LayerParentName(UIPaneLLayerType layer) {
    switch (layer) {
        case UIPaneLLayerType::TOP:
            return "TOP";
        case UIPaneLLayerType::MID:
            return "MID";
        case UIPaneLLayerType::BOTTOM:
            return "BOTTOM";
        case UIPaneLLayerType::NOEN:
            break;
    }
    // The registration table admits only the three real layers.
    throw std::logic_error("a panel layer without a layer parent");
}

}  // namespace

void UISystemStatic::ForgetIfItsSceneIsGone() {
    // A root never made and a root since destroyed both test false; comparing with an empty
    // reference tells them apart, so Clear runs only for the second.
    const bool rootWasMade = !(m_uiRootObject == engine::Ref<engine::GameObject>());
    if (rootWasMade && !m_uiRootObject) Clear();
}

// Asking may itself clear: once the root has gone with its scene, the state is dropped here and
// the answer is false.
bool UISystemStatic::IsInitialize() {
    ForgetIfItsSceneIsGone();
    return isInitialize;
}

void UISystemStatic::Initialize() {
    ForgetIfItsSceneIsGone();
    if (isInitialize) return;
    isInitialize = true;
    engine::GameObject* root = PrefabSystem::GetInstantiateNoCache(m_uiRootPath);
    // Stored before the checks below, so Clear can still destroy the root when its canvas or
    // camera turns out to be missing.
    m_uiRootObject = root;
    m_uiRoot = root->GetComponent<engine::Canvas>();
    if (!m_uiRoot) throw std::runtime_error("the UI root \"" + m_uiRootPath + "\" has no Canvas on its root object");
    m_uiCamera = Helper::FindChild<engine::Camera>(root, "UICamera");
    m_uiRoot->SetWorldCamera(m_uiCamera.get());
    root->SetActive(true);
    GetAllUIPanel();
}

void UISystemStatic::GetAllUIPanel() {
    // The registry and the stack both exist before the first panel is made, so a throw part way
    // leaves the panels registered so far where Clear finds them.
    m_uiPanelDic = std::make_unique<Registry>();
    m_uiPanelDic->byPath.reserve(16);
    m_uiPanelDic->inOrder.reserve(16);
    m_uiPanelStack = std::make_unique<std::vector<std::shared_ptr<UIPanel>>>();
    m_uiPanelStack->reserve(16);

    engine::GameObject* root = m_uiRootObject.get();
    for (const PanelRegistration::Entry& entry : PanelRegistration::Entries()) {
        const std::string& path = entry.binding.PrefabPath;
        auto* layerParent = Helper::FindChild<engine::RectTransform>(root, LayerParentName(entry.binding.UIPanelLayerType));
        const auto prefab = ResourceSystem::LoadAsset<engine::Template>(path);
        engine::GameObject* instance = engine::Instantiate(prefab, &layerParent->gameObject().transform());
        auto* rect = instance->GetComponent<engine::RectTransform>();
        if (!rect) throw std::runtime_error("uiRect is NULL");
        std::shared_ptr<UIPanel> panel = PanelRegistration::Create(entry, rect);
        // A second binding of a path makes its panel all the same; it stays under the layer
        // parent, hidden, and is not registered.
        if (m_uiPanelDic->byPath.count(path)) continue;
        // The map copies the pointer before the list takes it over; in the other order the map
        // would store an empty pointer.
        m_uiPanelDic->byPath.emplace(path, panel);
        m_uiPanelDic->inOrder.push_back(std::move(panel));
    }
    engine::Log::Info("通过反射获取程序集中全体继承UIPanel类对象创建实例缓存个数:" +
                      std::to_string(m_uiPanelDic->inOrder.size()));
}

// Follows the steps of GetAllUIPanel but places only the template documents: no panel object is
// created, so no InitData runs and the registry stays untouched. An entry whose template or layer
// parent is missing is skipped.
void UISystemStatic::StageAhead(engine::StagedLayout& staging) {
    if (IsInitialize()) return;
    // Straight from the store: a missing template is reported by the Initialize that needs it.
    engine::ResourcesStore& store = engine::ResourcesStore::Instance();
    const std::shared_ptr<engine::Template> rootTemplate = store.Load<engine::Template>(m_uiRootPath);
    if (!rootTemplate) return;
    engine::GameObject* root = staging.Place(rootTemplate->document()).front();
    for (const PanelRegistration::Entry& entry : PanelRegistration::Entries()) {
        const std::shared_ptr<engine::Template> prefab = store.Load<engine::Template>(entry.binding.PrefabPath);
        engine::Transform* layer = root->transform().Find(LayerParentName(entry.binding.UIPanelLayerType));
        if (prefab && layer) staging.Place(prefab->document(), layer);
    }
}

// Needs an existing stack; PushUIPanel calls it only after its own check has found the registry,
// which is created together with the stack.
bool UISystemStatic::InStack(const UIPanel* panel) {
    return std::any_of(m_uiPanelStack->begin(), m_uiPanelStack->end(),
                       [panel](const std::shared_ptr<UIPanel>& p) { return p.get() == panel; });
}

// Works down from the top until it meets the panel itself, a lower layer or an empty stack. With a
// BOTTOM panel under a MID one, pushing another MID panel takes off and hides the first MID panel,
// pauses the BOTTOM one and goes on top of it.
UIPanel* UISystemStatic::PushUIPanel(const std::string& uiPath) {
    ForgetIfItsSceneIsGone();
    if (uiPath.empty() || !m_uiPanelDic || !m_uiPanelDic->byPath.count(uiPath))
        throw std::runtime_error("ShowUIPanel() is error! uiPanth=" + uiPath);
    const std::shared_ptr<UIPanel> panel = m_uiPanelDic->byPath.at(uiPath);
    auto& stack = *m_uiPanelStack;
    while (!stack.empty()) {
        const std::shared_ptr<UIPanel> top = stack.back();
        const bool samePanel = top->m_uiPrefabPath == panel->m_uiPrefabPath;
        if (top->m_layerType >= panel->m_layerType && !samePanel) {
            // Taken off before Hide, so an override that asks for the top panel no longer gets
            // this one; the local pointer keeps it alive meanwhile.
            stack.pop_back();
            top->Hide();
            continue;
        }
        if (!samePanel && top->m_layerType < panel->m_layerType) top->Pause();
        break;
    }
    // A panel already in the stack is on top by now, since the higher layers above it were closed
    // by the loop. It is shown again but not entered twice, which keeps the layers strictly
    // rising.
    if (!InStack(panel.get())) stack.push_back(panel);
    panel->Show();
    return panel.get();
}

void UISystemStatic::PopUIPanel(const std::string& uiPath) {
    ForgetIfItsSceneIsGone();
    if (!m_uiPanelStack || m_uiPanelStack->empty() || uiPath.empty() || !m_uiPanelDic ||
        !m_uiPanelDic->byPath.count(uiPath))
        throw std::runtime_error("PopUIPanel() is error! uiPath=" + uiPath);
    auto& stack = *m_uiPanelStack;
    const std::shared_ptr<UIPanel> top = stack.back();
    // A registered panel that is not on top is left alone without an error, whether it lies deeper
    // in the stack or is not in it.
    if (top->m_uiPrefabPath != uiPath) return;
    stack.pop_back();
    top->Hide();
    // The panel uncovered here was paused when the one above it was pushed, so it has to be made
    // interactable again.
    if (!stack.empty()) stack.back()->Resume();
}

engine::Canvas* UISystemStatic::UIRoot() {
    ForgetIfItsSceneIsGone();
    return m_uiRoot.get();
}

engine::Camera* UISystemStatic::UICamera() {
    ForgetIfItsSceneIsGone();
    return m_uiCamera.get();
}

// Gives none for an empty stack as well as for a missing one.
UIPanel* UISystemStatic::GetTopUIPanel() {
    ForgetIfItsSceneIsGone();
    if (!m_uiPanelStack || m_uiPanelStack->empty()) return nullptr;
    return m_uiPanelStack->back().get();
}

void UISystemStatic::Clear() {
    if (m_uiPanelDic) {
        // A copy: a panel's ClearData may itself reach the panel system.
        const std::vector<std::shared_ptr<UIPanel>> panels = m_uiPanelDic->inOrder;
        // Goes through the registry and not the stack, so panels that were never pushed get their
        // ClearData too.
        for (const std::shared_ptr<UIPanel>& panel : panels) {
            panel->Hide();
            panel->ClearData();
        }
        m_uiPanelDic.reset();
    }
    m_uiPanelStack.reset();
    // When the scene has already taken the root away there is nothing left to destroy, and only
    // the references are dropped.
    if (engine::GameObject* root = m_uiRootObject.get()) engine::Object::Destroy(root);
    // Emptying the reference makes the root count as never made; a reference left on a destroyed
    // root would make ForgetIfItsSceneIsGone clear again on the next operation.
    m_uiRootObject = nullptr;
    m_uiRoot = nullptr;
    m_uiCamera = nullptr;
    isInitialize = false;
}

void UISystemStatic::OpenAudioListener(bool isOpen) {
    ForgetIfItsSceneIsGone();
    engine::Camera* camera = m_uiCamera.get();
    // Without a camera there is nothing to switch and the call returns quietly, while a camera
    // whose object lacks the listener is an error.
    if (!camera) return;
    auto* listener = camera->gameObject().GetComponent<engine::AudioListener>();
    if (!listener) throw std::runtime_error("OpenAudioListener(): the UI camera has no AudioListener");
    listener->SetEnabled(isOpen);
}

namespace detail {
// Unlike Clear, this calls neither Hide nor ClearData on the panels and destroys no objects.
void ResetUISystemStatic() {
    UISystemStatic::m_uiPanelDic.reset();
    UISystemStatic::m_uiPanelStack.reset();
    UISystemStatic::m_uiCamera = nullptr;
    UISystemStatic::m_uiRoot = nullptr;
    UISystemStatic::m_uiRootObject = nullptr;
    UISystemStatic::isInitialize = false;
}
}  // namespace detail

}  // namespace Vesk::Basic

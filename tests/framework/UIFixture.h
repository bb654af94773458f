#pragma once
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/ui/UIKinds.h"
#include "framework/FrameworkFixture.h"
#include "framework/ui/PanelRegistration.h"
#include "framework/ui/UIPanel.h"

namespace framework_test {

// Every call a panel receives, as "<tag>.<call>", the tag being the panel path after "UI/Test-"
// (other paths stand as they are).
inline std::vector<std::string> g_panelCalls;

class RecordingPanel : public Vesk::Basic::UIPanel {
    friend class Vesk::Basic::PanelRegistration;

public:
    void Show() override {
        UIPanel::Show();
        Note("Show");
    }
    void Hide() override {
        UIPanel::Hide();
        Note("Hide");
    }
    void Pause() override {
        UIPanel::Pause();
        Note("Pause");
    }
    void Resume() override {
        UIPanel::Resume();
        Note("Resume");
    }
    void AddCallbackToBtn(const std::string& btnName) override { Note("Click:" + btnName); }
    void InitData() override {
        UIPanel::InitData();
        Note("InitData");
    }
    void ClearData() override { Note("ClearData"); }

private:
    RecordingPanel(const std::string& path, Vesk::Basic::UIPaneLLayerType layer, engine::RectTransform* rect)
        : UIPanel(path, layer, rect) {}
    void Note(const std::string& call) const {
        const std::string prefix = "UI/Test-";
        const bool test = m_uiPrefabPath.rfind(prefix, 0) == 0;
        g_panelCalls.push_back((test ? m_uiPrefabPath.substr(prefix.size()) : m_uiPrefabPath) + "." + call);
    }
};

// The shipped resources (the UI root among them) under an overlay of this test's own files.
class UITest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        g_panelCalls.clear();
        engine::Platform::SetScreenSize(1920, 1080);
        engine::RegisterUIKinds();
        auto& store = engine::ResourcesStore::Instance();
        store.SetRoot(std::filesystem::path(VESK_SOURCE_DIR) / "assets" / "Resources");
        store.AddOverlay(TempPath() / "Resources");
    }
    void TearDown() override {
        FrameworkTest::TearDown();
        engine::Platform::ResetToDefaults();
    }

    // A full-screen panel template with a button "Button-Go" and an inactive one "Button-Later".
    void PutPanel(const std::string& path) const {
        Put(path + ".prefab", R"(<Template>
  <Object name="Panel">
    <RectTransform anchorMin="0 0" anchorMax="1 1" sizeDelta="0 0"/>
    <Object name="Button-Go"><RectTransform/><Button/></Object>
    <Object name="Group" active="false">
      <Object name="Button-Later"><RectTransform/><Button/></Object>
    </Object>
  </Object>
</Template>)");
    }
    // Registers a recording panel at "UI/Test-<tag>" and writes its template.
    void BindPanel(const std::string& tag, Vesk::Basic::UIPaneLLayerType layer) const {
        const std::string path = "UI/Test-" + tag;
        PutPanel(path);
        Vesk::Basic::PanelRegistration::Add<RecordingPanel>(Vesk::Basic::BindUIPanelAttribute(layer, path));
    }
    static std::vector<std::string> TakeCalls() { return std::exchange(g_panelCalls, {}); }
};

}  // namespace framework_test

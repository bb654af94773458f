// Framework costs: one step of the delayed callbacks with many pending, and a panel push and
// pop pair on the panel stack.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/ResourcesStore.h"
#include "engine/core/Engine.h"
#include "engine/ui/UIKinds.h"
#include "framework/core/GameManager.h"
#include "framework/core/TimeSystem.h"
#include "framework/ui/PanelRegistration.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/UISystemStatic.h"

namespace {

using Vesk::Basic::GameManager;
using Vesk::Basic::MyAction;
using Vesk::Basic::TimeSystem;

void Nothing() {}

// The game manager's per-frame step with `range(0)` callbacks waiting (none of them due).
void BM_TimeSystemStep(benchmark::State& state) {
    engine::Engine eng;
    Vesk::Basic::detail::ResetTimeSystem();
    Vesk::Basic::detail::ResetGameManager();
    const int pending = static_cast<int>(state.range(0));
    for (int i = 0; i < pending; ++i) TimeSystem::AddCallback(1e9f, MyAction<>(&Nothing));
    GameManager* gm = GameManager::Instance();
    eng.Tick(1.0 / 60);  // start-up; sets the frame time the step counts
    for (auto _ : state) gm->Update();
    state.SetItemsProcessed(state.iterations() * pending);
    Vesk::Basic::detail::ResetTimeSystem();
}
BENCHMARK(BM_TimeSystemStep)->Arg(0)->Arg(10000);

class PlainPanel : public Vesk::Basic::UIPanel {
    friend class Vesk::Basic::PanelRegistration;
    PlainPanel(const std::string& path, Vesk::Basic::UIPaneLLayerType layer, engine::RectTransform* rect)
        : UIPanel(path, layer, rect) {}
};

// Pushing a MID panel over a BOTTOM one (which pauses it) and popping it again (which resumes
// it), with the shipped UI root.
void BM_PanelPushPopPair(benchmark::State& state) {
    using Vesk::Basic::BindUIPanelAttribute;
    using Vesk::Basic::PanelRegistration;
    using Vesk::Basic::UIPaneLLayerType;
    using Vesk::Basic::UISystemStatic;
    namespace fs = std::filesystem;

    const fs::path temp = fs::temp_directory_path() / ("vesk-bench-panels-" + std::to_string(::getpid()));
    fs::create_directories(temp / "UI");
    for (const char* name : {"Bench-Bottom", "Bench-Mid"}) {
        std::ofstream(temp / "UI" / (std::string(name) + ".prefab"))
            << "<Template><Object name=\"Panel\"><RectTransform anchorMin=\"0 0\" anchorMax=\"1 1\"/>"
               "<Object name=\"Button-A\"><RectTransform/><Button/></Object></Object></Template>";
    }
    auto& store = engine::ResourcesStore::Instance();
    store.SetRoot(fs::path(VESK_SOURCE_DIR) / "assets" / "Resources");
    store.AddOverlay(temp);
    {
        engine::Engine eng;
        engine::RegisterUIKinds();
        PanelRegistration::Add<PlainPanel>(BindUIPanelAttribute(UIPaneLLayerType::BOTTOM, "UI/Bench-Bottom"));
        PanelRegistration::Add<PlainPanel>(BindUIPanelAttribute(UIPaneLLayerType::MID, "UI/Bench-Mid"));
        UISystemStatic::Initialize();
        UISystemStatic::PushUIPanel("UI/Bench-Bottom");
        const std::string mid = "UI/Bench-Mid";
        for (auto _ : state) {
            benchmark::DoNotOptimize(UISystemStatic::PushUIPanel(mid));
            UISystemStatic::PopUIPanel(mid);
        }
        UISystemStatic::Clear();
        Vesk::Basic::detail::ResetPanelRegistration();
    }
    store.Reset();
    fs::remove_all(temp);
}
BENCHMARK(BM_PanelPushPopPair);

}  // namespace

BENCHMARK_MAIN();

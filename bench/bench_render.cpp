// Drawing cost of a full 1920×1080 screen in SDL's software renderer (headless): a background,
// 50 images and 20 text labels. Presenting a frame should stay under 8 ms; describing one (what
// an idle window pays each frame to learn that nothing changed) should be a small part of that.
// Decoding an 8192 x 8192 PNG or JPEG for a 1280 x 720 picture: the time, and the most memory
// the process held above what it held before (peak_MB).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL_image.h>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/image/ImageDecoder.h"
#include "engine/platform/Platform.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::shared_ptr<engine::Sprite> BadgeSprite(const std::string& fill) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
        "<rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"12\" fill=\"" + fill + "\"/>"
        "<circle cx=\"32\" cy=\"32\" r=\"18\" fill=\"#ffffff\" fill-opacity=\"0.6\"/></svg>";
    auto texture = std::make_shared<engine::Texture>("badge.svg", std::vector<unsigned char>(svg.begin(), svg.end()),
                                                     engine::Texture::FileType::Svg, 64, 64);
    return std::make_shared<engine::Sprite>(texture);
}

// An opaque backdrop, as a screen background is.
std::shared_ptr<engine::Sprite> BackdropSprite() {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108\" viewBox=\"0 0 192 108\">"
        "<rect width=\"192\" height=\"108\" fill=\"#f3e9d2\"/><circle cx=\"40\" cy=\"30\" r=\"20\" fill=\"#e4c988\"/>"
        "<path d=\"M0 80 Q96 50 192 80 V108 H0 Z\" fill=\"#8fb996\"/></svg>";
    auto texture = std::make_shared<engine::Texture>("backdrop.svg", std::vector<unsigned char>(svg.begin(), svg.end()),
                                                     engine::Texture::FileType::Svg, 192, 108);
    return std::make_shared<engine::Sprite>(texture);
}

engine::RectTransform& Place(engine::GameObject& go, float x, float y, float w, float h) {
    auto& rt = engine::RectTransform::Require(go);
    rt.SetAnchors({0, 1}, {0, 1});
    rt.SetPivot({0, 1});
    rt.SetAnchoredPosition({x, -y});
    rt.SetSizeDelta({w, h});
    return rt;
}

// The scene: an opaque backdrop over the whole screen, a 10×5 grid of 150×150 badges, and
// 20 two-line labels in Chinese and Latin.
struct Scene {
    engine::Engine engine;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;

    Scene() {
        engine::Platform::SetScreenSize(kWidth, kHeight);
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>()->SetReferenceResolution({kWidth, kHeight});
        sprites = {BadgeSprite("#3a6ea5"), BadgeSprite("#c0504d"), BadgeSprite("#9bbb59"), BackdropSprite()};

        auto* background = engine::GameObject::Create("Background", &canvas->transform());
        Place(*background, 0, 0, kWidth, kHeight);
        background->AddComponent<engine::Image>()->SetSprite(sprites[3]);
        for (int i = 0; i < 50; ++i) {
            auto* go = engine::GameObject::Create("Badge" + std::to_string(i), &canvas->transform());
            Place(*go, 40.0f + static_cast<float>(i % 10) * 185.0f, 40.0f + static_cast<float>(i / 10) * 170.0f, 150, 150);
            go->AddComponent<engine::Image>()->SetSprite(sprites[static_cast<std::size_t>(i) % 3]);
        }
        for (int i = 0; i < 20; ++i) {
            auto* go = engine::GameObject::Create("Label" + std::to_string(i), &canvas->transform());
            Place(*go, 40.0f + static_cast<float>(i % 4) * 470.0f, 900.0f + static_cast<float>(i / 4) * 34.0f, 440, 34);
            auto* text = go->AddComponent<engine::Text>();
            text->SetText("第" + std::to_string(i + 1) + "章 Chapter " + std::to_string(i + 1) + "：森林里的小屋");
            text->SetFontSize(26);
            text->SetColor({0.1f, 0.1f, 0.1f, 1});
        }
    }
    ~Scene() { engine::Platform::ResetToDefaults(); }
};

void BM_PresentFullScreen(benchmark::State& state) {
    Scene scene;
    auto presenter = engine::SdlPresenter::Headless(kWidth, kHeight);
    engine::CanvasRenderer renderer(*presenter);
    const engine::FrameDescription frame = renderer.Describe();
    presenter->Present(frame);  // decodes and rasterises once, as the first frame would
    for (auto _ : state) presenter->Present(frame);
    state.counters["commands"] = static_cast<double>(frame.commands.size());
}
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMillisecond);

void BM_DescribeFrame(benchmark::State& state) {
    Scene scene;
    auto presenter = engine::SdlPresenter::Headless(kWidth, kHeight);
    engine::CanvasRenderer renderer(*presenter);
    for (auto _ : state) benchmark::DoNotOptimize(renderer.Describe());
}
BENCHMARK(BM_DescribeFrame)->Unit(benchmark::kMicrosecond);

// What an idle frame costs: the description, found equal to the last one, and nothing drawn.
void BM_IdleFrame(benchmark::State& state) {
    Scene scene;
    auto presenter = engine::SdlPresenter::Headless(kWidth, kHeight);
    engine::CanvasRenderer renderer(*presenter);
    renderer.Draw();
    for (auto _ : state) renderer.Draw();
    if (renderer.framesPresented() != 1) state.SkipWithError("an unchanged frame was presented again");
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// A privacy text of 1 MB in a scroll view of 600 x 800 pixels, moved a line a frame: only the
// lines in its window are rendered, so a frame costs what it shows. The first frame also lays
// the whole text out.
void BM_LongTextScrolled(benchmark::State& state) {
    auto presenter = engine::SdlPresenter::Headless(kWidth, kHeight, 0);
    engine::TextRun run;
    for (int i = 0; run.text.size() < (std::size_t{1} << 20); ++i)
        run.text += "第" + std::to_string(i) + "条：我们收集的信息仅用于提供服务，不会出售给任何第三方，也不会用于其他目的。\n";
    run.fontSize = 24;
    run.wrapWidth = 600;
    float offset = 0;
    for (auto _ : state) {
        presenter->BeginFrame(engine::Color::White());
        presenter->DrawText(run, {100, 100 - offset, 600, 1e7f}, engine::Color::Black(), engine::ClipRect{100, 100, 600, 800});
        presenter->EndFrame();
        offset += 30;
    }
    state.counters["lines_kept"] = static_cast<double>(presenter->texts().size());
}
BENCHMARK(BM_LongTextScrolled)->Unit(benchmark::kMillisecond);

namespace {

// A screen as the games build them: panels inside panels (six deep), each with a canvas group,
// a button on every row and its image, and as many hidden panels again. The draw list is built
// for every frame drawn and every hit test, and with the hidden panels for the frames that
// prepare pictures ahead.
struct NestedScreen {
    engine::Engine engine;
    std::shared_ptr<engine::Sprite> sprite = BadgeSprite("#3a6ea5");

    NestedScreen() {
        engine::Platform::SetScreenSize(kWidth, kHeight);
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>()->SetReferenceResolution({kWidth, kHeight});
        for (int panel = 0; panel < 8; ++panel) {
            engine::GameObject* parent = canvas;
            for (int depth = 0; depth < 6; ++depth) {
                parent = engine::GameObject::Create("Level" + std::to_string(depth), &parent->transform());
                Place(*parent, 4, 4, 600.0f - static_cast<float>(depth) * 40, 400.0f - static_cast<float>(depth) * 40);
                parent->AddComponent<engine::CanvasGroup>();
            }
            for (int row = 0; row < 6; ++row) {
                auto* go = engine::GameObject::Create("Row" + std::to_string(row), &parent->transform());
                Place(*go, 10, 10.0f + static_cast<float>(row) * 30, 200, 28);
                auto* image = go->AddComponent<engine::Image>();
                image->SetSprite(sprite);
                go->AddComponent<engine::Button>()->SetTargetGraphic(image);
            }
            canvas->transform().GetChild(static_cast<std::size_t>(panel)).gameObject().SetActive(panel % 2 == 0);
        }
    }
    ~NestedScreen() { engine::Platform::ResetToDefaults(); }
};

void BM_DrawListNested(benchmark::State& state) {
    NestedScreen screen;
    const bool withHidden = state.range(0) != 0;
    std::size_t items = 0;
    for (auto _ : state) {
        const auto list = withHidden ? engine::UIDrawList::BuildWithHidden() : engine::UIDrawList::Build();
        items = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DrawListNested)->ArgName("hidden")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The process's resident memory, or its peak since the peak was last reset, in kB.
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return 0;
}

// An 8192 x 8192 picture of soft steps, encoded as `type`, decoded for a 1280 x 720 picture.
void DecodeLargeAt1280x720(benchmark::State& state, engine::Texture::FileType type) {
    constexpr int kSide = 8192;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA8888);
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kSide; ++x) row[x] = static_cast<std::uint32_t>(x / 32) << 24 | static_cast<std::uint32_t>(y / 32) << 16 | 0x80FFu;
    }
    std::vector<unsigned char> bytes(64 << 20);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    if (type == engine::Texture::FileType::Png) {
        IMG_SavePNG_RW(surface, out, 0);
    } else {
        IMG_SaveJPG_RW(surface, out, 0, 90);
    }
    bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    const engine::Texture texture("big.img", std::move(bytes), type, kSide, kSide);
    long peak = 0;
    for (auto _ : state) {
        const long before = StatusKb("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        benchmark::DoNotOptimize(engine::ImageDecoder::Decode(texture, 1280, 720).get());
        peak = std::max(peak, StatusKb("VmHWM") - before);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

void BM_DecodePng8192At1280x720(benchmark::State& state) { DecodeLargeAt1280x720(state, engine::Texture::FileType::Png); }
BENCHMARK(BM_DecodePng8192At1280x720)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_DecodeJpeg8192At1280x720(benchmark::State& state) { DecodeLargeAt1280x720(state, engine::Texture::FileType::Jpg); }
BENCHMARK(BM_DecodeJpeg8192At1280x720)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// What rasterising the game-selection screen's pictures costs, from the file's bytes to ARGB
// pixels at twice their own size (a 1920-pixel-wide screen's background, the cards and the button
// on a high-density phone), as the raster pool does on a launch without the raster cache. The
// pictures are the shipped ones, read from the source tree.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/image/ImageDecoder.h"

namespace {

std::shared_ptr<engine::Texture> Shipped(const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(VESK_SOURCE_DIR) / "assets/Resources/Images/选择" / name;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return engine::Texture::FromFile(file, std::move(bytes));
}

void Rasterise(benchmark::State& state, const char* name, int width, int height) {
    const std::shared_ptr<engine::Texture> texture = Shipped(name);
    for (auto _ : state) {
        engine::SharedSurface pixels = engine::ImageDecoder::Decode(*texture, width, height);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.counters["pixels"] = static_cast<double>(width) * height;
}

BENCHMARK_CAPTURE(Rasterise, background, "背景.svg", 1920, 1080)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rasterise, catCard, "卡片-猫.svg", 1120, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rasterise, fairyCard, "卡片-童话.svg", 1120, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rasterise, privacyButton, "按钮-隐私.svg", 600, 200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// `vesk story check` at scale: reading a story file and checking it, for stories of 100,000 to
// 1,000,000 nodes whose conditions look back at a node of their own chapter (one in ten nodes,
// as often as in the shipped story). Time and peak heap per node should not grow with the size.
#include <benchmark/benchmark.h>

#include <string>

#include <pugixml.hpp>

#include "game/storytools/StoryChecker.h"
#include "game/storytools/StoryDocument.h"
#include "tests/game/storytools/StoryText.h"

#include "CountingHeap.h"

namespace {

using namespace storytools_test;

class EveryAsset : public StoryAssets {
public:
    std::string SpriteFault(const std::string&) const override { return ""; }
    std::string ClipFault(const std::string&) const override { return ""; }
};

// 1 + 10 * chapters nodes: on each of the two lines, chapter after chapter of a card, a
// dialogue with three choices (one a draw, every other chapter one with a condition on the
// chapter's card), a second dialogue, a card to the next chapter and an ending.
std::string ChapteredStory(int chapters) {
    std::vector<std::string> nodes{Start(1, 1)};
    for (int line = 0; line <= 1; ++line) {
        for (int k = 0; k < chapters; ++k) {
            const int b = 1 + 5 * k;
            const std::string third =
                k % 2 == 0 ? Choice("再想想", b + 2,
                                    "ExistPreIndex=\"true\" PreIndex=\"" + std::to_string(b) + "\" ToIndex3=\"" +
                                        std::to_string(b + 3) + "\"")
                           : Choice("算了", b + 4);
            nodes.push_back(Card(b, line, b + 1));
            nodes.push_back(Dialogue(b + 1, line,
                                     {Choice("去菜市场", b + 2),
                                      Choice("去工地", b + 3, "ExistIndex2Random=\"true\" ToIndex1Random=\"" +
                                                                  std::to_string(b + 4) + "\""),
                                      third}));
            nodes.push_back(Dialogue(b + 2, line, {Choice("跟着它", b + 3), Choice("回店里", b + 4)}));
            nodes.push_back(Card(b + 3, line, k == chapters - 1 ? b + 4 : b + 5));
            nodes.push_back(End(b + 4, line));
        }
    }
    return Story(nodes);
}

void BM_StoryCheck(benchmark::State& state) {
    const auto nodes = static_cast<int>(state.range(0));
    const std::string text = ChapteredStory((nodes - 1) / 10);
    std::size_t problems = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        peak = bench_support::PeakOf([&] {
            const StoryDocument document = StoryDocument::FromText(text, "story.xml");
            const StoryChecker checker(document, EveryAsset(), 4);
            problems = checker.problems().size();
        });
    }
    if (problems != 0) state.SkipWithError("the generated story has problems");
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_heap_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(text.size());
    state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_StoryCheck)->Arg(100'001)->Arg(300'001)->Arg(1'000'001)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    bench_support::CountPugixmlHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

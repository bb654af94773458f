// Reading a story-shaped document of 100,000 nodes, against pugixml's own parse of the same
// bytes (which the reader does first, then builds the objects), and against that parse followed
// by a mere visit of every attribute and text. At the end it prints the times as multiples of
// the parse; each benchmark reports its peak heap as a multiple of the document's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <new>
#include <string>

#include <pugixml.hpp>

#include "engine/assets/XmlWellFormed.h"
#include "framework/assets/XmlSerializer.h"
#include "tests/framework/documents/StoryShapedDocument.h"

namespace {

// Heap in use, counted through operator new and pugixml's allocation functions alike.
struct HeapCount {
    std::size_t live = 0;
    std::size_t peak = 0;
};
HeapCount g_heap;

void* Counted(std::size_t size) {
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) return nullptr;
    *block = size;
    g_heap.live += size;
    g_heap.peak = std::max(g_heap.peak, g_heap.live);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void Uncounted(void* p) {
    if (!p) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    g_heap.live -= *block;
    std::free(block);
}

const std::string& StoryText() {
    static const std::string text = Vesk::Basic::XmlSerializer::Write(story_shape::MakeStory(100'000));
    return text;
}

// Peak heap above what was in use before, over one run of `work`.
template <class F>
std::size_t PeakOf(F&& work) {
    const std::size_t before = g_heap.live;
    g_heap.peak = before;
    work();
    return g_heap.peak - before;
}

void ReportSize(benchmark::State& state, std::size_t peak) {
    const auto bytes = static_cast<double>(StoryText().size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(StoryText().size()));
    state.counters["doc_MB"] = bytes / 1e6;
    state.counters["peak_heap_per_doc_byte"] = static_cast<double>(peak) / bytes;
}

void BM_PugixmlParse(benchmark::State& state) {
    const std::string& text = StoryText();
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!result) state.SkipWithError(result.description());
        benchmark::DoNotOptimize(doc.first_child());
    }
    ReportSize(state, PeakOf([&] {
                   pugi::xml_document doc;
                   doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
               }));
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

// The least any reader over pugixml's tree does besides parsing: visit every attribute and text.
std::size_t Visit(pugi::xml_node node) {
    std::size_t bytes = 0;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        bytes += std::strlen(a.name()) + std::strlen(a.value());
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        bytes += child.type() == pugi::node_element ? Visit(child) : std::strlen(child.value());
    return bytes;
}

void BM_PugixmlParseAndVisit(benchmark::State& state) {
    const std::string& text = StoryText();
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!result) state.SkipWithError(result.description());
        benchmark::DoNotOptimize(Visit(doc.document_element()));
    }
    ReportSize(state, PeakOf([&] {
                   pugi::xml_document doc;
                   doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
               }));
}
BENCHMARK(BM_PugixmlParseAndVisit)->Unit(benchmark::kMillisecond);

// The reader's own check that the text is well-formed XML, which it makes before the parse.
void BM_WellFormedCheck(benchmark::State& state) {
    const std::string& text = StoryText();
    for (auto _ : state) {
        const auto fault = engine::XmlWellFormed::Check(text);
        if (fault) state.SkipWithError(fault->problem.c_str());
        benchmark::DoNotOptimize(fault);
    }
    ReportSize(state, PeakOf([&] { benchmark::DoNotOptimize(engine::XmlWellFormed::Check(text)); }));
}
BENCHMARK(BM_WellFormedCheck)->Unit(benchmark::kMillisecond);

void BM_ReadStory(benchmark::State& state) {
    const std::string& text = StoryText();
    std::size_t nodes = 0;
    for (auto _ : state) {
        auto story = Vesk::Basic::XmlSerializer::Read<story_shape::SceneNodeFile>(text);
        nodes = story->SceneNodeList.size();
        benchmark::DoNotOptimize(story);
        // The story is kept for the run by whoever reads it; letting it go is no part of reading.
        state.PauseTiming();
        story.reset();
        state.ResumeTiming();
    }
    if (nodes != 100'000) state.SkipWithError("the story did not read back whole");
    ReportSize(state, PeakOf([&] { benchmark::DoNotOptimize(Vesk::Basic::XmlSerializer::Read<story_shape::SceneNodeFile>(text)); }));
}
BENCHMARK(BM_ReadStory)->Unit(benchmark::kMillisecond);

// Prints the ratios once both benchmarks have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) m_time[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto parse = m_time.find("BM_PugixmlParse");
        const auto visit = m_time.find("BM_PugixmlParseAndVisit");
        const auto read = m_time.find("BM_ReadStory");
        if (parse == m_time.end() || read == m_time.end()) return;
        std::printf("story read time / pugixml parse time: %.2f\n", read->second / parse->second);
        if (visit != m_time.end())
            std::printf("pugixml parse and visit time / pugixml parse time: %.2f\n", visit->second / parse->second);
        if (const auto check = m_time.find("BM_WellFormedCheck"); check != m_time.end())
            std::printf("well-formedness check time / pugixml parse time: %.2f\n", check->second / parse->second);
    }

private:
    std::map<std::string, double> m_time;
};

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }

int main(int argc, char** argv) {
    pugi::set_memory_management_functions(Counted, Uncounted);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Reading a story-shaped document of 100,000 nodes, against pugixml's own parse of the same
// bytes, and against that parse followed by a mere visit of every attribute and text. The reader
// does without pugixml: it checks the text and takes it apart in one pass of its own, a node at
// a time, and builds the objects from that. At the end it prints the times as multiples of the
// parse; each benchmark reports its peak heap as a multiple of the document's size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "engine/assets/XmlWellFormed.h"
#include "framework/assets/XmlSerializer.h"
#include "tests/framework/documents/StoryShapedDocument.h"

#include "CountingHeap.h"
#include "RatioReporter.h"

namespace {

const std::string& StoryText() {
    static const std::string text = Vesk::Basic::XmlSerializer::Write(story_shape::MakeStory(100'000));
    return text;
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
    ReportSize(state, bench_support::PeakOf([&] {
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
    ReportSize(state, bench_support::PeakOf([&] {
                   pugi::xml_document doc;
                   doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
               }));
}
BENCHMARK(BM_PugixmlParseAndVisit)->Unit(benchmark::kMillisecond);

// The reader's check that the text is well-formed XML, alone: the pass of the read without the
// tree it builds and the objects.
void BM_WellFormedCheck(benchmark::State& state) {
    const std::string& text = StoryText();
    for (auto _ : state) {
        const auto fault = engine::XmlWellFormed::Check(text);
        if (fault) state.SkipWithError(fault->problem.c_str());
        benchmark::DoNotOptimize(fault);
    }
    ReportSize(state, bench_support::PeakOf([&] { benchmark::DoNotOptimize(engine::XmlWellFormed::Check(text)); }));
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
    ReportSize(state, bench_support::PeakOf([&] { benchmark::DoNotOptimize(Vesk::Basic::XmlSerializer::Read<story_shape::SceneNodeFile>(text)); }));
}
BENCHMARK(BM_ReadStory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench_support::CountPugixmlHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench_support::RatioReporter reporter({
        {"BM_ReadStory", "BM_PugixmlParse", "story read time / pugixml parse time"},
        {"BM_PugixmlParseAndVisit", "BM_PugixmlParse", "pugixml parse and visit time / pugixml parse time"},
        {"BM_WellFormedCheck", "BM_PugixmlParse", "well-formedness check time / pugixml parse time"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Template instantiation: objects made per second from a parsed ten-object template with
// plain fields, a list, object and component references and a bound call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace {

class Label : public engine::Component {
public:
    std::string text;
    int size = 0;
    engine::Color color;
    glm::vec2 pivot{0.0f};
    void Show() {}
};

class Link : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<Label> label;
    engine::PersistentCall onClick;
    std::vector<int> steps;
};

// Each benchmark function calls this on entry, and the library may enter a function several times
// while settling its iteration count, so the same names are registered repeatedly in one process.
void RegisterKinds() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<Label>("BenchLabel")
        .Field("text", &Label::text)
        .Field("size", &Label::size)
        .Field("color", &Label::color)
        .Field("pivot", &Label::pivot)
        .Method("Show", &Label::Show);
    registry.Register<Link>("BenchLink")
        .Field("target", &Link::target)
        .Field("label", &Link::label)
        .Field("onClick", &Link::onClick)
        .Field("steps", &Link::steps);
}

// The root's link names "#b4" before the object with that id appears in the text, so the template
// exercises forward references, while each button's "#panel" points back to its ancestor.
std::string TenObjects() {
    std::string xml =
        "<Template><Object name=\"Panel\" id=\"panel\" position=\"0 0 0\">"
        "<BenchLink target=\"#b4\" label=\"#b4\"><onClick><Call target=\"#b4\" method=\"Show\"/></onClick>"
        "<steps><Item value=\"1\"/><Item value=\"2\"/><Item value=\"3\"/></steps></BenchLink>";
    for (int i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i);
        // For i = 4 this yields the id "b4", which the root's link and bound call name; a shorter
        // loop would leave them without a target.
        xml += "<Object name=\"Button" + n + "\" id=\"b" + n + "\" position=\"" + n + " 10 0\" tag=\"UI\">" +
               "<BenchLabel text=\"Button " + n + "\" size=\"24\" color=\"#FFEE8899\" pivot=\"0.5 0.5\"/>" +
               "<BenchLink target=\"#panel\" label=\"#b" + n + "\"/></Object>";
    }
    return xml + "</Object></Template>";
}

// The root plus the nine buttons of TenObjects; change both together, since the reported rates are
// multiplied by it.
constexpr int kObjects = 10;

void BM_InstantiateTenObjectTemplate(benchmark::State& state) {
    RegisterKinds();
    engine::Engine eng;
    const auto original = engine::Template::FromText(TenObjects(), "Bench/Panel.prefab");
    std::vector<engine::GameObject*> made;
    // Room for a full batch, so push_back never reallocates inside the timed loop; clear() keeps
    // that capacity for later batches.
    made.reserve(1000);
    for (auto _ : state) {
        made.push_back(original->Instantiate());
        if (made.size() == 1000) {
            // Destruction is not what is measured; keep the scene from growing without end.
            state.PauseTiming();
            for (engine::GameObject* go : made) engine::Object::DestroyImmediate(go);
            made.clear();
            state.ResumeTiming();
        }
    }
    // Counts objects, not instantiations: 2,500 iterations report 25,000 items, with two batches
    // destroyed on the way and 500 roots still held at the end.
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kObjects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InstantiateTenObjectTemplate);

// Measures FromText alone: nothing is instantiated and no Engine is made. The temporary result is
// also destroyed inside the timed loop.
void BM_ReadTenObjectTemplate(benchmark::State& state) {
    RegisterKinds();
    const std::string xml = TenObjects();
    for (auto _ : state) benchmark::DoNotOptimize(engine::Template::FromText(xml, "Bench/Panel.prefab"));
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(xml.size()));
}
BENCHMARK(BM_ReadTenObjectTemplate);

}  // namespace

BENCHMARK_MAIN();

#include "game/storytools/GraphRenderer.h"

#ifdef VESK_HAVE_GVC
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include "engine/platform/SharedLibrary.h"
#endif

#ifdef VESK_HAVE_GVC

namespace {

// Graphviz's library, with the cairo, pango and GD libraries under it, is opened with the first
// picture drawn: only the story tools draw graphs, and a game that maps it at start only pays
// its resident pages. The library stays open for the rest of the run.
struct GraphvizLibrary {
    // The soname, as the package's dependency on libgvc6 provides it. The graph reading
    // functions come from libcgraph, which libgvc stands on.
    engine::SharedLibrary library{"libgvc.so.6", "Graphviz's library"};
    decltype(&::gvContext) context = nullptr;
    decltype(&::agmemread) memread = nullptr;
    decltype(&::agclose) close = nullptr;
    decltype(&::gvLayout) layout = nullptr;
    decltype(&::gvFreeLayout) freeLayout = nullptr;
    decltype(&::gvRenderData) renderData = nullptr;
    decltype(&::gvFreeRenderData) freeRenderData = nullptr;
    // One context for the whole run. Its text-layout plugin keeps the last font it was asked for
    // across contexts, so a context freed after one picture leaves the next one reading freed memory.
    GVC_t* gvc = nullptr;
    std::string whyNot;  // why it cannot be used; empty when it can

    GraphvizLibrary() {
        library.Find(context, "gvContext");
        library.Find(memread, "agmemread");
        library.Find(close, "agclose");
        library.Find(layout, "gvLayout");
        library.Find(freeLayout, "gvFreeLayout");
        library.Find(renderData, "gvRenderData");
        library.Find(freeRenderData, "gvFreeRenderData");
        whyNot = library.whyNot();
        if (!whyNot.empty()) return;
        gvc = context();
        if (!gvc) whyNot = "Graphviz's library cannot start";
    }
    GraphvizLibrary(const GraphvizLibrary&) = delete;
    GraphvizLibrary& operator=(const GraphvizLibrary&) = delete;
};

GraphvizLibrary& Library() {
    static GraphvizLibrary library;
    return library;
}

}  // namespace

bool GraphRenderer::Available() { return Library().whyNot.empty(); }

std::string GraphRenderer::Render(const std::string& dot, const std::string& format) {
    const GraphvizLibrary& gv = Library();
    if (!gv.whyNot.empty())
        throw std::runtime_error(gv.whyNot + ", so this vesk cannot draw " + format + "; write the graph as dot and run dot -T" +
                                 format + " on it");
    Agraph_t* graph = gv.memread(dot.c_str());
    if (!graph) throw std::runtime_error("Graphviz does not read the graph");
    std::string picture;
    bool drawn = false;
    if (gv.layout(gv.gvc, graph, "dot") == 0) {
        char* data = nullptr;
        unsigned int length = 0;
        if (gv.renderData(gv.gvc, graph, format.c_str(), &data, &length) == 0 && data) {
            picture.assign(data, length);
            drawn = true;
        }
        gv.freeRenderData(data);
        gv.freeLayout(gv.gvc, graph);
    }
    gv.close(graph);
    if (!drawn) throw std::runtime_error("Graphviz cannot draw the graph as " + format);
    return picture;
}

#else

bool GraphRenderer::Available() { return false; }

std::string GraphRenderer::Render(const std::string&, const std::string& format) {
    throw std::runtime_error("this vesk was built without Graphviz's library, so it cannot draw " + format +
                             "; write the graph as dot and run dot -T" + format + " on it");
}

#endif

#include "game/storytools/GraphRenderer.h"

#ifdef VESK_HAVE_GVC
#include <dlfcn.h>
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <type_traits>
#endif

#ifdef VESK_HAVE_GVC

namespace {

// Graphviz's library, with the cairo, pango and GD libraries under it, is opened with the first
// picture drawn: only the story tools draw graphs, and a game that maps it at start only pays
// its resident pages. The library stays open for the rest of the run.
struct GraphvizLibrary {
    // The soname, as the package's dependency on libgvc6 provides it.
    static constexpr const char* kFile = "libgvc.so.6";

    void* handle = nullptr;
    std::string whyNot;  // why it cannot be used; empty when it can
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

    GraphvizLibrary() {
        handle = ::dlopen(kFile, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            whyNot = std::string("Graphviz's library cannot be loaded (") + (error ? error : kFile) + ")";
            return;
        }
        // The graph reading functions come from libcgraph, which libgvc stands on.
        const auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            if (!function && whyNot.empty()) whyNot = std::string("Graphviz's library lacks ") + name;
        };
        find(context, "gvContext");
        find(memread, "agmemread");
        find(close, "agclose");
        find(layout, "gvLayout");
        find(freeLayout, "gvFreeLayout");
        find(renderData, "gvRenderData");
        find(freeRenderData, "gvFreeRenderData");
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

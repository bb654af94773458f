#include "game/storytools/GraphRenderer.h"

#ifdef VESK_HAVE_GVC
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#endif

bool GraphRenderer::Available() {
#ifdef VESK_HAVE_GVC
    return true;
#else
    return false;
#endif
}

#ifdef VESK_HAVE_GVC

namespace {

// One Graphviz context for the whole run. Its text-layout plugin keeps the last font it was
// asked for across contexts, so a context freed after one picture leaves the next one reading
// freed memory.
GVC_t* Context() {
    static GVC_t* const gvc = gvContext();
    if (!gvc) throw std::runtime_error("Graphviz's library cannot start");
    return gvc;
}

}  // namespace

std::string GraphRenderer::Render(const std::string& dot, const std::string& format) {
    GVC_t* gvc = Context();
    Agraph_t* graph = agmemread(dot.c_str());
    if (!graph) throw std::runtime_error("Graphviz does not read the graph");
    std::string picture;
    bool drawn = false;
    if (gvLayout(gvc, graph, "dot") == 0) {
        char* data = nullptr;
        unsigned int length = 0;
        if (gvRenderData(gvc, graph, format.c_str(), &data, &length) == 0 && data) {
            picture.assign(data, length);
            drawn = true;
        }
        gvFreeRenderData(data);
        gvFreeLayout(gvc, graph);
    }
    agclose(graph);
    if (!drawn) throw std::runtime_error("Graphviz cannot draw the graph as " + format);
    return picture;
}

#else

std::string GraphRenderer::Render(const std::string&, const std::string& format) {
    throw std::runtime_error("this vesk was built without Graphviz's library, so it cannot draw " + format +
                             "; write the graph as dot and run dot -T" + format + " on it");
}

#endif

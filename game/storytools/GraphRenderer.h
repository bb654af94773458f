#pragma once
#include <stdexcept>
#include <string>

// Lays a Graphviz graph out and draws it as SVG or PNG through Graphviz's own library, when the
// program was built with its headers and the library is installed.
class GraphRenderer {
public:
    // Whether this program can draw at all; the first call opens the library.
    static bool Available();
    // The picture's bytes; `format` is "svg" or "png". Throws std::runtime_error saying why when
    // it cannot draw (no library, a graph Graphviz does not read, a format it lacks).
    static std::string Render(const std::string& dot, const std::string& format);
};

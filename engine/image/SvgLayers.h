#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/sdl/SdlHandles.h"

namespace engine::svg {

// An SVG document made ready for the vector rasteriser, which draws paths, shapes, gradients
// and strokes but not what editors also write. The document is rewritten once to what the
// rasteriser reads alike: styles as attributes, every CSS colour as #rrggbb with its opacity,
// `transparent` as none, <use> and <switch> replaced by what they show, gradients gathered,
// parts that are not drawn left out. What is left is group opacity, masks, clip paths, filters
// (blur, offset, flood, composite, merge, drop shadow) and embedded PNG or JPEG pictures: each
// such element is drawn as a layer of its own (its content through the same rasteriser, as a
// document of its own) and composed here, so the same pixels come out wherever the engine runs.
class PreparedSvg {
public:
    // A document the rasteriser draws: throws std::runtime_error when it is not XML.
    // `rasterise` turns a document's text into a surface of the size its root gives.
    using Rasterise = std::function<SurfacePtr(const std::string& document)>;

    PreparedSvg(const std::vector<unsigned char>& bytes, int ownWidth, int ownHeight);
    ~PreparedSvg();

    // The drawing's root, as it is drawn.
    pugi::xml_node drawing() const { return m_doc.document_element(); }

    // Whether anything must be composed here; when not, PlainAt is the whole picture.
    bool layered() const { return m_layered; }
    // Whether a filter reaches beyond a pixel's own place, so the picture is drawn in one piece.
    bool filtered() const { return m_filtered; }

    // The document sized width x height and told to fill that box whatever its proportions, or
    // only its rows [top, top + rows) when rows > 0: the viewBox is cut to the band, so the band
    // is drawn at the scale and place it has in the whole.
    std::string PlainAt(int width, int height, int top = 0, int rows = 0) const;

    // The rows [top, top + rows) of the picture at width x height (rows 0: all of them), with
    // every layer composed, as an ARGB8888 surface.
    SharedSurface Draw(int width, int height, int top, int rows, const Rasterise& rasterise) const;

private:
    struct Impl;
    // The drawing, its gradients first in one <defs>; beside it the masks, clip paths and
    // filters it draws with.
    pugi::xml_document m_doc;
    bool m_layered = false;
    bool m_filtered = false;
};

}  // namespace engine::svg

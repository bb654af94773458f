#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/view/DrawCommand.h"

namespace engine {

class Texture2D;

// A corner of a triangle in the camera's view space, with what it carries: its lit colour and
// its texture coordinate.
struct ViewVertex {
    glm::vec3 position{0.0f};
    glm::vec4 color{1.0f};
    glm::vec2 uv{0.0f};
};

// The triangles one camera sees, clipped to the view, projected to pixels, and handed out back
// to front as draw commands. Drawing back to front (the painter's way) needs no depth buffer,
// which SDL's renderers lack; it cannot draw triangles that cut through each other, or three
// that overlap in a cycle, as they look: the one whose middle is farther is drawn behind.
class ViewTriangles {
public:
    struct Projection {
        glm::mat4 matrix{1.0f};  // view to clip space (Camera::projectionMatrix)
        bool orthographic = false;
        float nearPlane = 0.3f, farPlane = 1000.0f;
        int width = 0, height = 0;  // of the drawing area, in pixels
    };

    explicit ViewTriangles(const Projection& projection);

    // Adds one triangle unless it faces away (clockwise on screen is the front; `mirrored`
    // turns that round, for placements that mirror) or lies outside the view; a triangle
    // crossing the near or far plane, or far outside the sides, is cut to what is inside, and
    // one that is long beside its distance from the camera is split into smaller ones.
    void Add(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, bool mirrored,
             const std::shared_ptr<const Texture2D>& texture);
    // A flat quad, its corners in order round it (a, b, c as a front-facing triangle winds): two
    // triangles sorted together by the quad's middle, so they stay side by side. One that lands
    // on the screen as an upright rectangle is cut along its diagonal from the top left, the way
    // SDL's software renderer knows a rectangle, which it then copies instead of filling two
    // triangles pixel by pixel; without perspective every box face seen square-on does.
    void AddQuad(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, const ViewVertex& d, bool mirrored,
                 const std::shared_ptr<const Texture2D>& texture);
    static constexpr float kOwnDepth = std::numeric_limits<float>::quiet_NaN();

    // Appends the triangles, farthest first, as draw commands: one per run of triangles that
    // share a texture and a blending need.
    void Emit(std::vector<DrawCommand>& out);

    std::size_t size() const { return m_triangles.size(); }

    // A triangle as placed, with what its group says: a caller may keep the triangles a shape
    // gave and hand them back in a later frame while nothing they were made from has changed.
    struct Kept {
        float depth;
        std::shared_ptr<const Texture2D> texture;
        Color32 tint;
        bool blend;
        ShadedVertex v[3];
    };
    // The triangles placed from the `first` on.
    std::vector<Kept> KeptSince(std::size_t first) const;
    void AddKept(const std::vector<Kept>& kept);

private:
    struct Triangle {
        float depth;         // of its middle, ahead of the camera
        std::uint32_t group;  // index into m_groups
        ShadedVertex v[3];
    };
    struct Group {
        std::shared_ptr<const Texture2D> texture;
        Color32 tint;
        bool blend;
    };

    bool FacesAway(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, bool mirrored) const;
    // Adds a front-facing triangle, split `splits` times so far, sorted by `depth` (kOwnDepth:
    // its own middle's).
    void Place(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, const std::shared_ptr<const Texture2D>& texture,
               int splits, float depth);
    // Halves the long edges and places the pieces; false when no edge is long.
    bool Split(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, const std::shared_ptr<const Texture2D>& texture,
               int splits, float depth);
    std::uint32_t GroupOf(const std::shared_ptr<const Texture2D>& texture, Color32 tint, bool blend);
    // Places a projected triangle in its group: an evenly lit textured one carries its colour
    // in the group's tint.
    void Keep(ShadedVertex a, ShadedVertex b, ShadedVertex c, float depth, const std::shared_ptr<const Texture2D>& texture,
              bool blend);
    ShadedVertex Project(const ViewVertex& v) const;
    // How far inside clipping plane `plane` the point is (negative: outside): 0 near, 1 far,
    // 2 to 5 the right, left, top and bottom of the guard band.
    float Distance(const glm::vec3& p, int plane) const;
    void AddClipped(const ViewVertex* corners, std::size_t count, float depth, const std::shared_ptr<const Texture2D>& texture,
                    bool blend);

    Projection m_projection;
    std::vector<Triangle> m_triangles;
    std::vector<Group> m_groups;
};

}  // namespace engine

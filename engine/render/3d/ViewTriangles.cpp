#include "engine/render/3d/ViewTriangles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/mesh/Texture2D.h"

namespace engine {
namespace {

// How far past the view's sides (in view widths from the middle) a triangle may reach before
// it is cut: far enough that few are, near enough that the pixel coordinates stay small.
constexpr float kGuardBand = 4.0f;
constexpr int kPlanes = 6;
// Edges longer than this part of their distance ahead are halved, up to kMaxSplits times.
constexpr float kLongestOverDistance = 0.35f;
constexpr int kMaxSplits = 3;
// A triangle cut by six planes has at most nine corners.
constexpr std::size_t kMaxCorners = 3 + kPlanes;

using Polygon = std::array<ViewVertex, kMaxCorners + 1>;

// NaN (a light on a flattened object) counts as dark.
std::uint8_t Byte(float c) { return c > 0.0f ? static_cast<std::uint8_t>(std::lround(std::min(c, 1.0f) * 255.0f)) : 0; }

// The same point whichever way round the edge is given, so two triangles that share an edge
// share its middle to the last bit.
ViewVertex Middle(const ViewVertex& a, const ViewVertex& b) {
    return {(a.position + b.position) * 0.5f, (a.color + b.color) * 0.5f, (a.uv + b.uv) * 0.5f};
}

// Judged by the edge alone, so both triangles that share it halve it or neither does, and no
// crack opens between them.
bool IsLong(const ViewVertex& a, const ViewVertex& b, float nearPlane) {
    const float distance = std::max((a.position.z + b.position.z) * 0.5f, nearPlane);
    return glm::length(b.position - a.position) > kLongestOverDistance * distance;
}

ViewVertex Lerp(const ViewVertex& a, const ViewVertex& b, float t) {
    return {a.position + (b.position - a.position) * t, a.color + (b.color - a.color) * t, a.uv + (b.uv - a.uv) * t};
}

}  // namespace

ViewTriangles::ViewTriangles(const Projection& projection) : m_projection(projection) {}

std::uint32_t ViewTriangles::GroupOf(const std::shared_ptr<const Texture2D>& texture, Color32 tint, bool blend) {
    // Renderers bring few textures and lights each; the last groups asked for are the likely ones.
    for (std::size_t i = m_groups.size(); i-- > 0;) {
        const Group& g = m_groups[i];
        if (g.texture == texture && g.tint == tint && g.blend == blend) return static_cast<std::uint32_t>(i);
    }
    m_groups.push_back({texture, tint, blend});
    return static_cast<std::uint32_t>(m_groups.size() - 1);
}

void ViewTriangles::Keep(ShadedVertex a, ShadedVertex b, ShadedVertex c, float depth,
                         const std::shared_ptr<const Texture2D>& texture, bool blend) {
    constexpr Color32 kWhite{255, 255, 255, 255};
    const auto color = [](const ShadedVertex& v) { return Color32{v.r, v.g, v.b, v.a}; };
    Color32 tint = kWhite;
    if (texture && color(a) == color(b) && color(b) == color(c)) {
        tint = color(a);
        for (ShadedVertex* v : {&a, &b, &c}) v->r = v->g = v->b = v->a = 255;
    }
    m_triangles.push_back({depth, GroupOf(texture, tint, blend), {a, b, c}});
}

ShadedVertex ViewTriangles::Project(const ViewVertex& v) const {
    const glm::vec4 clip = m_projection.matrix * glm::vec4(v.position, 1.0f);
    const float w = m_projection.orthographic ? 1.0f : clip.w;
    ShadedVertex out;
    out.x = (clip.x / w * 0.5f + 0.5f) * static_cast<float>(m_projection.width);
    out.y = (0.5f - clip.y / w * 0.5f) * static_cast<float>(m_projection.height);
    out.r = Byte(v.color.r), out.g = Byte(v.color.g), out.b = Byte(v.color.b), out.a = Byte(v.color.a);
    // Textures do not repeat; the drawing area's v runs down the image.
    out.u = std::clamp(v.uv.x, 0.0f, 1.0f);
    out.v = 1.0f - std::clamp(v.uv.y, 0.0f, 1.0f);
    return out;
}

bool ViewTriangles::FacesAway(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, bool mirrored) const {
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    // Front faces wind clockwise on screen: their face vector points towards the eye.
    const float facing = m_projection.orthographic ? face.z : glm::dot(face, a.position);
    return !std::isfinite(facing) || (mirrored ? facing <= 0.0f : facing >= 0.0f);
}

void ViewTriangles::Add(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, bool mirrored,
                        const std::shared_ptr<const Texture2D>& texture) {
    if (FacesAway(a, b, c, mirrored)) return;
    Place(a, b, c, texture, 0, kOwnDepth);
}

void ViewTriangles::AddQuad(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, const ViewVertex& d,
                            bool mirrored, const std::shared_ptr<const Texture2D>& texture) {
    if (FacesAway(a, b, c, mirrored)) return;
    const ViewVertex* corners[4] = {&a, &b, &c, &d};
    const float depth = (a.position.z + b.position.z + c.position.z + d.position.z) / 4.0f;
    bool whole = true;
    for (int i = 0; i < 4 && whole; ++i) {
        whole = !IsLong(*corners[i], *corners[(i + 1) % 4], m_projection.nearPlane);
        for (int plane = 0; plane < kPlanes && whole; ++plane) whole = Distance(corners[i]->position, plane) >= 0.0f;
    }
    if (!whole) {
        Place(a, b, c, texture, 0, depth);
        Place(a, c, d, texture, 0, depth);
        return;
    }
    ShadedVertex p[4];
    for (int i = 0; i < 4; ++i) p[i] = Project(*corners[i]);
    const bool blend = a.color.a < 1.0f || b.color.a < 1.0f || c.color.a < 1.0f || d.color.a < 1.0f;
    // Upright: each corner shares its x with one neighbour and its y with the other.
    const auto upright = [&](int i) {
        const ShadedVertex &q = p[i], &n = p[(i + 1) % 4], &m = p[(i + 3) % 4];
        return (q.x == n.x && q.y == m.y) || (q.y == n.y && q.x == m.x);
    };
    int topLeft = 0;
    for (int i = 1; i < 4; ++i)
        if (p[i].x + p[i].y < p[topLeft].x + p[topLeft].y) topLeft = i;
    const int from = upright(0) && upright(1) && upright(2) && upright(3) ? topLeft : 0;
    const ShadedVertex &q0 = p[from], &q1 = p[(from + 1) % 4], &q2 = p[(from + 2) % 4], &q3 = p[(from + 3) % 4];
    Keep(q0, q1, q2, depth, texture, blend);
    Keep(q0, q2, q3, depth, texture, blend);
}

void ViewTriangles::Place(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c,
                          const std::shared_ptr<const Texture2D>& texture, int splits, float sortDepth) {
    // The depth a triangle is sorted by: its own middle's, or (NaN otherwise) its quad's.
    const ViewVertex corners[3] = {a, b, c};
    bool inside = true;
    for (int plane = 0; plane < kPlanes; ++plane) {
        int outside = 0;
        for (const ViewVertex& corner : corners)
            if (Distance(corner.position, plane) < 0.0f) ++outside;
        if (outside == 3) return;
        inside = inside && outside == 0;
    }
    const float depth = std::isnan(sortDepth) ? (a.position.z + b.position.z + c.position.z) / 3.0f : sortDepth;
    if (splits < kMaxSplits && Split(a, b, c, texture, splits, sortDepth)) return;
    const bool blend = a.color.a < 1.0f || b.color.a < 1.0f || c.color.a < 1.0f;
    if (inside) {
        Keep(Project(a), Project(b), Project(c), depth, texture, blend);
        return;
    }
    AddClipped(corners, 3, depth, texture, blend);
}

float ViewTriangles::Distance(const glm::vec3& p, int plane) const {
    if (plane == 0) return p.z - m_projection.nearPlane;
    if (plane == 1) return m_projection.farPlane - p.z;
    const glm::vec4 clip = m_projection.matrix * glm::vec4(p, 1.0f);
    const float reach = kGuardBand * (m_projection.orthographic ? 1.0f : clip.w);
    switch (plane) {
        case 2: return reach - clip.x;
        case 3: return reach + clip.x;
        case 4: return reach - clip.y;
        default: return reach + clip.y;
    }
}

// A triangle long beside its distance is sorted by a middle that says little about its ends,
// and its texture bends on the screen: its long edges are halved and the pieces placed anew.
bool ViewTriangles::Split(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c,
                          const std::shared_ptr<const Texture2D>& texture, int splits, float depth) {
    const ViewVertex* v[3] = {&a, &b, &c};
    bool halve[3];
    int count = 0;
    for (int i = 0; i < 3; ++i) count += (halve[i] = IsLong(*v[i], *v[(i + 1) % 3], m_projection.nearPlane)) ? 1 : 0;
    if (count == 0) return false;
    // Turn the corners round (keeping the winding) so that edge 0 is halved, and edge 1 too
    // when two are.
    int first = 0;
    while (!(halve[first] && (count != 2 || halve[(first + 1) % 3]))) ++first;
    const ViewVertex &p = *v[first], &q = *v[(first + 1) % 3], &r = *v[(first + 2) % 3];
    const ViewVertex pq = Middle(p, q);
    const int next = splits + 1;
    if (count == 1) {
        Place(p, pq, r, texture, next, depth);
        Place(pq, q, r, texture, next, depth);
    } else if (count == 2) {
        const ViewVertex qr = Middle(q, r);
        Place(pq, q, qr, texture, next, depth);
        Place(p, pq, qr, texture, next, depth);
        Place(p, qr, r, texture, next, depth);
    } else {
        const ViewVertex qr = Middle(q, r), rp = Middle(r, p);
        Place(p, pq, rp, texture, next, depth);
        Place(pq, q, qr, texture, next, depth);
        Place(rp, qr, r, texture, next, depth);
        Place(pq, qr, rp, texture, next, depth);
    }
    return true;
}

void ViewTriangles::AddClipped(const ViewVertex* corners, std::size_t count, float depth,
                               const std::shared_ptr<const Texture2D>& texture, bool blend) {
    Polygon polygon{}, next{};
    std::copy(corners, corners + count, polygon.begin());
    for (int plane = 0; plane < kPlanes && count >= 3; ++plane) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const ViewVertex& from = polygon[i];
            const ViewVertex& to = polygon[(i + 1) % count];
            const float d0 = Distance(from.position, plane), d1 = Distance(to.position, plane);
            if (d0 >= 0.0f) next[kept++] = from;
            if ((d0 >= 0.0f) != (d1 >= 0.0f)) next[kept++] = Lerp(from, to, d0 / (d0 - d1));
        }
        std::swap(polygon, next);
        count = kept;
    }
    if (count < 3) return;
    const ShadedVertex first = Project(polygon[0]);
    ShadedVertex previous = Project(polygon[1]);
    for (std::size_t i = 2; i < count; ++i) {
        const ShadedVertex current = Project(polygon[i]);
        Keep(first, previous, current, depth, texture, blend);
        previous = current;
    }
}

std::vector<ViewTriangles::Kept> ViewTriangles::KeptSince(std::size_t first) const {
    std::vector<Kept> kept;
    kept.reserve(m_triangles.size() > first ? m_triangles.size() - first : 0);
    for (std::size_t i = first; i < m_triangles.size(); ++i) {
        const Triangle& t = m_triangles[i];
        const Group& g = m_groups[t.group];
        kept.push_back({t.depth, g.texture, g.tint, g.blend, {t.v[0], t.v[1], t.v[2]}});
    }
    return kept;
}

void ViewTriangles::AddKept(const std::vector<Kept>& kept) {
    for (const Kept& k : kept) m_triangles.push_back({k.depth, GroupOf(k.texture, k.tint, k.blend), {k.v[0], k.v[1], k.v[2]}});
}

void ViewTriangles::Emit(std::vector<DrawCommand>& out) {
    std::stable_sort(m_triangles.begin(), m_triangles.end(), [](const Triangle& l, const Triangle& r) { return l.depth > r.depth; });
    for (std::size_t i = 0; i < m_triangles.size();) {
        const std::uint32_t group = m_triangles[i].group;
        GeometryDraw draw;
        draw.texture = m_groups[group].texture;
        draw.textureVersion = draw.texture ? draw.texture->version() : 0;
        draw.tint = m_groups[group].tint;
        draw.blend = m_groups[group].blend;
        std::size_t end = i;
        while (end < m_triangles.size() && m_triangles[end].group == group) ++end;
        draw.vertices.reserve((end - i) * 3);
        for (; i < end; ++i) draw.vertices.insert(draw.vertices.end(), m_triangles[i].v, m_triangles[i].v + 3);
        out.push_back({std::move(draw), Color::White(), std::nullopt});
    }
    m_triangles.clear();
}

}  // namespace engine

#include "engine/physics/SurfaceTriangles.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

// Enough faces for a walkable outline round a ball or a pillar, few enough to bake quickly.
constexpr int kSegments = 12;
constexpr int kCapRings = 3;

}  // namespace

int SurfaceTriangles::Add(const glm::vec3& v) {
    m_vertices.push_back(v);
    return static_cast<int>(m_vertices.size()) - 1;
}

void SurfaceTriangles::Face(int a, int b, int c, const glm::vec3& inside) {
    const glm::vec3& pa = m_vertices[static_cast<std::size_t>(a)];
    const glm::vec3 n = glm::cross(m_vertices[static_cast<std::size_t>(b)] - pa, m_vertices[static_cast<std::size_t>(c)] - pa);
    if (glm::dot(n, pa - inside) < 0.0f) std::swap(b, c);
    m_indices.insert(m_indices.end(), {a, b, c});
}

void SurfaceTriangles::Box(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size) {
    const int first = static_cast<int>(m_vertices.size());
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner = center + size * 0.5f * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        Add(glm::vec3(localToWorld * glm::vec4(corner, 1.0f)));
    }
    const glm::vec3 inside = glm::vec3(localToWorld * glm::vec4(center, 1.0f));
    // Each face as the four corners that share one coordinate, in order round the face.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
        Face(first + f[0], first + f[1], first + f[2], inside);
        Face(first + f[0], first + f[2], first + f[3], inside);
    }
}

void SurfaceTriangles::Capsule(const glm::vec3& center, const glm::quat& rotation, float radius, float halfSegment) {
    // Rings from the bottom pole to the top pole; the lower cap's rings sit halfSegment below
    // the centre, the upper cap's above it.
    std::vector<int> rings;
    const int bottom = Add(center + rotation * glm::vec3(0, -halfSegment - radius, 0));
    for (int r = 1; r < 2 * kCapRings; ++r) {
        const float lat = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(r) / (2.0f * kCapRings);
        const float y = radius * std::sin(lat) + (r < kCapRings ? -halfSegment : r > kCapRings ? halfSegment : 0.0f);
        const auto ringAt = [&](float ringY) {
            rings.push_back(static_cast<int>(m_vertices.size()));
            for (int s = 0; s < kSegments; ++s) {
                const float lon = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
                Add(center + rotation * glm::vec3(radius * std::cos(lat) * std::cos(lon), ringY, radius * std::cos(lat) * std::sin(lon)));
            }
        };
        if (r == kCapRings && halfSegment > 0.0f) {
            ringAt(-halfSegment);  // the equator twice: the ends of the straight part
            ringAt(halfSegment);
        } else {
            ringAt(y);
        }
    }
    const int top = Add(center + rotation * glm::vec3(0, halfSegment + radius, 0));
    for (int s = 0; s < kSegments; ++s) {
        const int n = (s + 1) % kSegments;
        Face(bottom, rings.front() + s, rings.front() + n, center);
        Face(top, rings.back() + s, rings.back() + n, center);
        for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
            Face(rings[r] + s, rings[r] + n, rings[r + 1] + n, center);
            Face(rings[r] + s, rings[r + 1] + n, rings[r + 1] + s, center);
        }
    }
}

}  // namespace engine

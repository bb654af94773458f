#pragma once
#include <algorithm>
#include <span>

#include <glm/glm.hpp>

namespace engine {

// An axis-aligned box, kept as its centre and half its size. A box of no size at a point is
// still a box there: encapsulating grows it from that point.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    // The smallest box holding every point; a box of no size at the origin when there are none.
    static Bounds Around(std::span<const glm::vec3> points) {
        if (points.empty()) return {};
        glm::vec3 lo = points[0], hi = points[0];
        for (const glm::vec3& p : points) lo = glm::min(lo, p), hi = glm::max(hi, p);
        return FromMinMax(lo, hi);
    }

    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }

    bool Contains(const glm::vec3& p) const {
        const glm::vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        const glm::vec3 d = glm::abs(center - o.center), reach = extents + o.extents;
        return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
    }
    void Encapsulate(const glm::vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void Encapsulate(const Bounds& o) { *this = FromMinMax(glm::min(min(), o.min()), glm::max(max(), o.max())); }

    // The box around this box carried by `m` (its eight corners moved, boxed again).
    Bounds Transformed(const glm::mat4& m) const {
        const glm::vec3 c(m * glm::vec4(center, 1.0f));
        const glm::mat3 a(m);
        glm::vec3 e(0.0f);
        for (int axis = 0; axis < 3; ++axis) e += glm::abs(a[axis]) * extents[axis];
        return {c, e};
    }

    bool operator==(const Bounds&) const = default;
};

}  // namespace engine

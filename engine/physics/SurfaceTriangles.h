#pragma once
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// World triangles of the solid collider shapes, each wound so that (b − a) × (c − a) points
// out of the shape.
class SurfaceTriangles {
public:
    SurfaceTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) : m_vertices(vertices), m_indices(indices) {}

    // A box given by its object's local-to-world matrix and its centre and size in that space.
    void Box(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size);
    // A capsule (a ball when halfSegment is 0) round `center`, its axis along rotation × +y.
    void Capsule(const glm::vec3& center, const glm::quat& rotation, float radius, float halfSegment);

private:
    // Adds the triangle wound outwards from `inside`, a point within the convex shape.
    void Face(int a, int b, int c, const glm::vec3& inside);
    int Add(const glm::vec3& v);

    std::vector<glm::vec3>& m_vertices;
    std::vector<int>& m_indices;
};

}  // namespace engine

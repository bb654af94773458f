#include <cmath>
#include <functional>
#include <map>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/mesh/Mesh.h"

// The built-in meshes, in the sizes a developer from the mainstream component engines expects:
// a unit cube, a 10 x 10 ground plane facing up, a unit quad facing the camera that looks along
// +z, a sphere of diameter 1, and a capsule and a cylinder 2 high and 1 across.
namespace engine {
namespace {

constexpr int kSegments = 24;  // round the y axis
constexpr int kRings = 8;      // per half sphere

class Builder {
public:
    int Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        m_vertices.push_back(p);
        m_normals.push_back(n);
        m_uv.push_back(uv);
        return static_cast<int>(m_vertices.size()) - 1;
    }
    // Wound so that its face points along `outward`: clockwise seen from there.
    void Triangle(int a, int b, int c, const glm::vec3& outward) {
        const glm::vec3 face = glm::cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
        if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
        m_triangles.insert(m_triangles.end(), {a, b, c});
    }
    // A grid of (columns + 1) x (rows + 1) vertices made by `at(s, t)` for s, t in 0..1, each
    // cell two triangles facing along the vertex normals.
    void Grid(int columns, int rows, const std::function<void(float s, float t, glm::vec3& p, glm::vec3& n)>& at) {
        const int first = static_cast<int>(m_vertices.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                const float s = static_cast<float>(c) / static_cast<float>(columns);
                const float t = static_cast<float>(r) / static_cast<float>(rows);
                glm::vec3 p, n;
                at(s, t, p, n);
                Vertex(p, n, {s, t});
            }
        const auto index = [&](int c, int r) { return first + r * (columns + 1) + c; };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int a = index(c, r), b = index(c + 1, r), d = index(c, r + 1), e = index(c + 1, r + 1);
                const glm::vec3 outward = m_normals[a] + m_normals[b] + m_normals[d] + m_normals[e];
                Triangle(a, d, e, outward);
                Triangle(a, e, b, outward);
            }
    }
    // A flat square face centred at `center`, of half size `half`, facing along `normal`, with
    // `up` the direction of rising v.
    void Face(const glm::vec3& center, const glm::vec3& normal, const glm::vec3& up, float half) {
        const glm::vec3 right = glm::cross(normal, up);
        Grid(1, 1, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
            p = center + right * ((s * 2.0f - 1.0f) * half) + up * ((t * 2.0f - 1.0f) * half);
            n = normal;
        });
    }
    // A disc of radius r at height y facing along +y or -y.
    void Disc(float y, float r, float facing) {
        const glm::vec3 normal(0.0f, facing, 0.0f);
        const int center = Vertex({0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
        const int first = static_cast<int>(m_vertices.size());
        for (int i = 0; i <= kSegments; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / kSegments;
            Vertex({r * std::cos(a), y, r * std::sin(a)}, normal, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < kSegments; ++i) Triangle(center, first + i, first + i + 1, normal);
    }

    std::shared_ptr<Mesh> Make(std::string name) {
        struct Named : Mesh {
            explicit Named(std::string n) : Mesh(std::move(n)) {}
        };
        auto mesh = std::make_shared<Named>(std::move(name));
        mesh->SetVertices(std::move(m_vertices));
        mesh->SetNormals(std::move(m_normals));
        mesh->SetUV(std::move(m_uv));
        mesh->SetTriangles(std::move(m_triangles));
        return mesh;
    }

private:
    std::vector<glm::vec3> m_vertices, m_normals;
    std::vector<glm::vec2> m_uv;
    std::vector<int> m_triangles;
};

glm::vec3 Around(float angle, float radius, float y) { return {radius * std::cos(angle), y, radius * std::sin(angle)}; }

std::shared_ptr<Mesh> Cube(std::string name) {
    Builder b;
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    b.Face(-z * 0.5f, -z, y, 0.5f);
    b.Face(z * 0.5f, z, y, 0.5f);
    b.Face(-x * 0.5f, -x, y, 0.5f);
    b.Face(x * 0.5f, x, y, 0.5f);
    b.Face(y * 0.5f, y, z, 0.5f);
    b.Face(-y * 0.5f, -y, -z, 0.5f);
    return b.Make(std::move(name));
}

std::shared_ptr<Mesh> Plane(std::string name) {
    Builder b;
    b.Grid(10, 10, [](float s, float t, glm::vec3& p, glm::vec3& n) {
        p = {10.0f * s - 5.0f, 0.0f, 10.0f * t - 5.0f};
        n = {0.0f, 1.0f, 0.0f};
    });
    return b.Make(std::move(name));
}

std::shared_ptr<Mesh> Quad(std::string name) {
    Builder b;
    b.Face({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, 0.5f);
    return b.Make(std::move(name));
}

// Half spheres of radius r round centres at +-halfLength on y, joined by a tube between them.
std::shared_ptr<Mesh> Rounded(std::string name, float r, float halfLength) {
    Builder b;
    const int rows = 2 * kRings + (halfLength > 0.0f ? 1 : 0);
    b.Grid(kSegments, rows, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
        const int row = static_cast<int>(std::lround(t * static_cast<float>(rows)));
        const bool upper = row > kRings;
        const int ringRow = upper && halfLength > 0.0f ? row - 1 : row;
        const float polar = glm::pi<float>() * (1.0f - static_cast<float>(ringRow) / (2.0f * kRings));  // pi at the bottom
        const float angle = glm::two_pi<float>() * s;
        n = Around(angle, std::sin(polar), std::cos(polar));
        p = n * r + glm::vec3(0.0f, upper ? halfLength : -halfLength, 0.0f);
    });
    return b.Make(std::move(name));
}

std::shared_ptr<Mesh> Cylinder(std::string name) {
    Builder b;
    b.Grid(kSegments, 1, [](float s, float t, glm::vec3& p, glm::vec3& n) {
        const float angle = glm::two_pi<float>() * s;
        n = Around(angle, 1.0f, 0.0f);
        p = Around(angle, 0.5f, t * 2.0f - 1.0f);
    });
    b.Disc(1.0f, 0.5f, 1.0f);
    b.Disc(-1.0f, 0.5f, -1.0f);
    return b.Make(std::move(name));
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Builtin(std::string_view name) {
    using Factory = std::shared_ptr<Mesh> (*)(std::string);
    static const std::map<std::string, Factory, std::less<>> factories{
        {"Builtin/Cube", &Cube},
        {"Builtin/Plane", &Plane},
        {"Builtin/Quad", &Quad},
        {"Builtin/Sphere", [](std::string n) { return Rounded(std::move(n), 0.5f, 0.0f); }},
        {"Builtin/Capsule", [](std::string n) { return Rounded(std::move(n), 0.5f, 0.5f); }},
        {"Builtin/Cylinder", &Cylinder},
    };
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> made;
    const auto factory = factories.find(name);
    if (factory == factories.end()) return nullptr;
    auto& mesh = made[factory->first];
    if (!mesh) mesh = factory->second(factory->first);
    return mesh;
}

}  // namespace engine

#include "engine/render/3d/WorldRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/mesh/Texture2D.h"
#include "engine/render/3d/Light.h"
#include "engine/render/3d/ViewTriangles.h"
#include "engine/view/Camera.h"

namespace engine {
namespace {

struct ViewLight {
    glm::vec3 towards;  // from a surface to the light, in view space
    glm::vec3 color;
};

// The light a surface facing `normal` (view space, unit) gets.
glm::vec3 LightOn(const glm::vec3& normal, const glm::vec3& ambient, const std::vector<ViewLight>& lights) {
    glm::vec3 sum = ambient;
    for (const ViewLight& l : lights) sum += l.color * std::max(0.0f, glm::dot(normal, l.towards));
    return sum;
}

glm::vec3 Unit(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 0.0f ? v / length : v;
}

// One renderer's mesh, lit and handed to the camera's triangles.
class MeshDrawer {
public:
    MeshDrawer(ViewTriangles& triangles, const glm::mat4& view, const glm::mat4& projection, const Camera& camera,
               std::vector<ViewLight> lights)
        : m_triangles(triangles), m_view(view), m_projection(projection), m_camera(camera), m_lights(std::move(lights)) {
        const Color& a = RenderSettings::ambientLight();
        m_ambient = {a.r, a.g, a.b};
    }

    void Draw(const MeshRenderer& renderer) {
        const auto* filter = renderer.gameObject().GetComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
        if (!mesh || mesh->vertexCount() == 0) return;
        const glm::mat4 modelView = m_view * renderer.transform().localToWorldMatrix();
        if (!InView(mesh->bounds().Transformed(modelView))) return;

        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(modelView)));
        const bool mirrored = glm::determinant(glm::mat3(modelView)) < 0.0f;
        const auto& vertices = mesh->vertices();
        const auto& normals = mesh->normals();
        m_positions.resize(vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) m_positions[i] = glm::vec3(modelView * glm::vec4(vertices[i], 1.0f));
        m_light.resize(normals.size());
        for (std::size_t i = 0; i < normals.size(); ++i) m_light[i] = LightOn(Unit(normalMatrix * normals[i]), m_ambient, m_lights);

        const auto& materials = renderer.sharedMaterials();
        const int drawn = std::min(mesh->subMeshCount(), static_cast<int>(materials.size()));
        for (int s = 0; s < drawn; ++s) DrawSubMesh(*mesh, s, materials[static_cast<std::size_t>(s)].get(), mirrored);
    }

private:
    // Whether any of the box (in view space) may be seen: it is not wholly nearer than the near
    // plane, beyond the far one, or past one side of the view.
    bool InView(const Bounds& box) const {
        if (box.max().z < m_camera.nearClipPlane() || box.min().z > m_camera.farClipPlane()) return false;
        int right = 0, left = 0, above = 0, below = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 p = box.center + box.extents * glm::vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const glm::vec4 clip = m_projection * glm::vec4(p, 1.0f);
            right += clip.x > clip.w, left += clip.x < -clip.w, above += clip.y > clip.w, below += clip.y < -clip.w;
        }
        return right < 8 && left < 8 && above < 8 && below < 8;
    }

    void DrawSubMesh(const Mesh& mesh, int subMesh, const Material* material, bool mirrored) {
        const Color c = material ? material->color() : Color::White();
        const glm::vec3 base(c.r, c.g, c.b);
        std::shared_ptr<const Texture2D> texture;
        if (material && material->mainTexture() && material->mainTexture()->dimension() == BaseTexture::Dimension::Tex2D)
            texture = std::static_pointer_cast<const Texture2D>(material->mainTexture());
        const auto& uv = mesh.uv();
        const auto corner = [&](int index, const glm::vec3& light) {
            const auto i = static_cast<std::size_t>(index);
            return ViewVertex{m_positions[i], glm::vec4(base * light, c.a), uv.empty() ? glm::vec2(0.0f) : uv[i]};
        };
        const auto& t = mesh.GetTriangles(subMesh);
        const auto lit = [&](int index, const glm::vec3& flat) { return corner(index, m_light.empty() ? flat : m_light[static_cast<std::size_t>(index)]); };
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            // Without normals each face is lit flat, by its own direction.
            glm::vec3 flat(0.0f);
            if (m_light.empty()) {
                const glm::vec3 &a = m_positions[t[i]], &b = m_positions[t[i + 1]], &d = m_positions[t[i + 2]];
                flat = LightOn(Unit(glm::cross(b - a, d - a)) * (mirrored ? -1.0f : 1.0f), m_ambient, m_lights);
            }
            if (int q[4]; i + 5 < t.size() && QuadOf(t, i, q)) {
                m_triangles.AddQuad(lit(q[0], flat), lit(q[1], flat), lit(q[2], flat), lit(q[3], flat), mirrored, texture);
                i += 3;
                continue;
            }
            m_triangles.Add(lit(t[i], flat), lit(t[i + 1], flat), lit(t[i + 2], flat), mirrored, texture);
        }
    }

    // The two triangles from `i` on as one quad, its corners in order round it starting with
    // the first triangle's own corner: when they share an edge and lie in one plane (each face
    // of a box does).
    bool QuadOf(const std::vector<int>& t, std::size_t i, int (&quad)[4]) const {
        const int* first = &t[i];
        const int* second = &t[i + 3];
        const auto in = [](const int* tri, int v) { return tri[0] == v || tri[1] == v || tri[2] == v; };
        int own = -1, other = -1, shared = 0;
        for (int k = 0; k < 3; ++k) {
            if (in(second, first[k])) ++shared;
            else own = k;
            if (!in(first, second[k])) other = second[k];
        }
        if (shared != 2 || own < 0 || other < 0) return false;
        quad[0] = first[own];
        quad[1] = first[(own + 1) % 3];
        quad[2] = other;
        quad[3] = first[(own + 2) % 3];
        // Flat: the fourth corner lies in the first triangle's plane.
        const glm::vec3 &a = m_positions[static_cast<std::size_t>(quad[0])], &b = m_positions[static_cast<std::size_t>(quad[1])],
                        &c = m_positions[static_cast<std::size_t>(quad[3])], &d = m_positions[static_cast<std::size_t>(quad[2])];
        const glm::vec3 normal = glm::cross(b - a, c - a);
        const float size = glm::length(normal);
        return size > 0.0f && std::abs(glm::dot(normal / size, d - a)) <= 1e-4f * (1.0f + glm::length(d - a));
    }

    ViewTriangles& m_triangles;
    glm::mat4 m_view;
    glm::mat4 m_projection;
    const Camera& m_camera;
    std::vector<ViewLight> m_lights;
    glm::vec3 m_ambient{0.0f};
    std::vector<glm::vec3> m_positions;
    std::vector<glm::vec3> m_light;
};

}  // namespace

void WorldRenderer::Describe(int width, int height, std::vector<DrawCommand>& out) {
    if (MeshRenderer::Live().empty() || width <= 0 || height <= 0) return;
    std::vector<Camera*> cameras;
    GameObject::ForEachActive([&](GameObject& go) {
        for (Camera* c : go.GetComponents<Camera>())
            if (c->isActiveAndEnabled()) cameras.push_back(c);
        return true;
    });
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    for (const Camera* camera : cameras) Describe(*camera, width, height, out);
}

void WorldRenderer::Describe(const Camera& camera, int width, int height, std::vector<DrawCommand>& out) {
    if (width <= 0 || height <= 0 || camera.farClipPlane() <= camera.nearClipPlane()) return;
    ViewTriangles::Projection projection;
    projection.matrix = camera.projectionMatrix(static_cast<float>(width) / static_cast<float>(height));
    projection.orthographic = camera.orthographic();
    projection.nearPlane = camera.nearClipPlane();
    projection.farPlane = camera.farClipPlane();
    projection.width = width;
    projection.height = height;

    const glm::mat4 view = camera.worldToCameraMatrix();
    std::vector<ViewLight> lights;
    for (const Light* light : Light::Live()) {
        const Color& c = light->color();
        lights.push_back({-Unit(glm::mat3(view) * light->direction()), glm::vec3(c.r, c.g, c.b) * light->intensity()});
    }

    ViewTriangles triangles(projection);
    MeshDrawer drawer(triangles, view, projection.matrix, camera, std::move(lights));
    for (const MeshRenderer* renderer : MeshRenderer::Live()) drawer.Draw(*renderer);
    triangles.Emit(out);
}

}  // namespace engine

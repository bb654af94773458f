#include "engine/render/3d/WorldRenderer.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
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
    bool operator==(const ViewLight&) const = default;
};

// The light a surface facing `normal` (view space, unit) gets.
glm::vec3 LightOn(const glm::vec3& normal, const glm::vec3& ambient, const std::vector<ViewLight>& lights) {
    glm::vec3 sum = ambient;
    // A light behind the surface has a negative dot and adds nothing, rather than taking light
    // away. With 0 as the first argument, std::max also gives 0 for a NaN dot. The sum may pass 1;
    // ViewTriangles clamps it when it projects the corner.
    for (const ViewLight& l : lights) sum += l.color * std::max(0.0f, glm::dot(normal, l.towards));
    return sum;
}

// A zero vector comes back unchanged, since dividing it by its length would give NaN.
glm::vec3 Unit(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 0.0f ? v / length : v;
}

// A big mesh's triangles grouped by where they lie (in the mesh's own space), so a camera that
// sees a part of it transforms and sorts only that part: the walls of a whole maze merged into
// one mesh, say. A run of two triangles that share an edge stays in one group, as it may be
// drawn as one quad.
struct MeshChunks {
    static constexpr std::size_t kMinTriangles = 256;  // below this a mesh is taken whole
    static constexpr float kSide = 8.0f;              // of a group's cell, in the mesh's units

    struct Chunk {
        Bounds bounds;
        std::vector<std::uint32_t> starts;  // first index of each run
        std::vector<std::uint8_t> counts;   // 3 or 6 indices
    };
    std::weak_ptr<const Mesh> mesh;
    std::uint64_t version = 0;
    std::vector<std::vector<Chunk>> subMeshes;

    static bool SharesEdge(const std::vector<int>& t, std::size_t i) {
        int shared = 0;
        for (std::size_t a = i; a < i + 3; ++a)
            for (std::size_t b = i + 3; b < i + 6; ++b) shared += t[a] == t[b];
        return shared == 2;
    }

    void Build(const Mesh& m) {
        version = m.version();
        subMeshes.assign(static_cast<std::size_t>(m.subMeshCount()), {});
        const auto& vertices = m.vertices();
        for (int s = 0; s < m.subMeshCount(); ++s) {
            const auto& t = m.GetTriangles(s);
            std::map<std::tuple<int, int, int>, std::size_t> cells;
            auto& chunks = subMeshes[static_cast<std::size_t>(s)];
            for (std::size_t i = 0; i + 2 < t.size();) {
                const std::size_t count = i + 5 < t.size() && SharesEdge(t, i) ? 6 : 3;
                glm::vec3 middle(0.0f);
                for (std::size_t k = i; k < i + count; ++k) middle += vertices[static_cast<std::size_t>(t[k])];
                middle /= static_cast<float>(count);
                // Clamped so that a mesh placed beyond reason still gets whole cells (NaN goes to 0).
                glm::vec3 scaled = glm::floor(middle / kSide);
                for (int a = 0; a < 3; ++a) scaled[a] = scaled[a] > -1e6f ? std::min(scaled[a], 1e6f) : (scaled[a] < 0.0f ? -1e6f : 0.0f);
                const glm::ivec3 cell(scaled);
                auto [at, added] = cells.try_emplace({cell.x, cell.y, cell.z}, chunks.size());
                if (added) chunks.push_back({Bounds{vertices[static_cast<std::size_t>(t[i])], glm::vec3(0.0f)}, {}, {}});
                Chunk& chunk = chunks[at->second];
                for (std::size_t k = i; k < i + count; ++k) chunk.bounds.Encapsulate(vertices[static_cast<std::size_t>(t[k])]);
                chunk.starts.push_back(static_cast<std::uint32_t>(i));
                chunk.counts.push_back(static_cast<std::uint8_t>(count));
                i += count;
            }
        }
    }

    static bool IsBig(const Mesh& mesh) {
        if (mesh.vertexCount() == 0) return false;
        std::size_t triangles = 0;
        for (int s = 0; s < mesh.subMeshCount(); ++s) triangles += mesh.GetTriangles(s).size() / 3;
        return triangles >= kMinTriangles;
    }

    // The groups of `mesh`, made again when it has changed; none for a small mesh.
    static const MeshChunks* Of(const std::shared_ptr<const Mesh>& mesh) {
        static std::map<const Mesh*, MeshChunks> cache;
        if (!IsBig(*mesh)) return nullptr;
        if (cache.size() > 64) std::erase_if(cache, [](const auto& entry) { return entry.second.mesh.expired(); });
        MeshChunks& entry = cache[mesh.get()];
        // An entry whose mesh is gone but whose address came back belongs to another mesh.
        if (entry.mesh.lock() != mesh || entry.version != mesh->version() || entry.subMeshes.empty()) {
            entry.mesh = mesh;
            entry.Build(*mesh);
        }
        return &entry;
    }
};

// What a renderer's triangles for one camera were made from. While all of it is the same, so
// are the triangles, and they are handed on again without being transformed, lit or projected:
// the maze's walls, say, while the camera stands still.
struct MadeFrom {
    const Camera* camera = nullptr;
    ViewTriangles::Projection projection;
    std::vector<ViewLight> lights;
    glm::vec3 ambient{0.0f};
    glm::mat4 modelView{1.0f};
    std::shared_ptr<const Mesh> mesh;
    std::uint64_t meshVersion = 0;
    std::vector<std::tuple<const Material*, Color, const BaseTexture*>> materials;

    bool operator==(const MadeFrom& o) const {
        const auto& p = projection;
        const auto& q = o.projection;
        return camera == o.camera && p.matrix == q.matrix && p.orthographic == q.orthographic && p.nearPlane == q.nearPlane &&
               p.farPlane == q.farPlane && p.width == q.width && p.height == q.height && lights == o.lights &&
               ambient == o.ambient && modelView == o.modelView && mesh == o.mesh && meshVersion == o.meshVersion &&
               materials == o.materials;
    }
};

struct Made {
    std::optional<MadeFrom> from;  // holds the mesh, so its address names no other meanwhile
    std::vector<ViewTriangles::Kept> kept;
    std::uint64_t pass = 0;
    // Who it was last made or used for: once either is gone, so is what it holds (the mesh and
    // its textures), whichever camera draws next.
    Ref<const MeshRenderer> renderer;
    Ref<const Camera> camera;
};

std::map<std::pair<const MeshRenderer*, const Camera*>, Made>& MadeCache() {
    static std::map<std::pair<const MeshRenderer*, const Camera*>, Made> cache;
    return cache;
}

// One renderer's mesh, lit and handed to the camera's triangles. Vertices are transformed and
// lit when a triangle that is drawn first needs them, so the parts of a big mesh out of view
// cost nothing but their group's bounds.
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
        const std::shared_ptr<const Mesh> shared = filter ? filter->sharedMesh() : nullptr;
        const Mesh* mesh = shared.get();
        if (!mesh || mesh->vertexCount() == 0) return;
        m_modelView = m_view * renderer.transform().localToWorldMatrix();
        if (!InView(mesh->bounds().Transformed(m_modelView))) return;

        m_normalMatrix = glm::transpose(glm::inverse(glm::mat3(m_modelView)));
        m_mesh = mesh;
        m_positions.resize(mesh->vertices().size());
        m_light.resize(mesh->normals().size());
        m_done.assign(mesh->vertices().size(), false);

        const bool mirrored = glm::determinant(glm::mat3(m_modelView)) < 0.0f;
        const MeshChunks* chunks = MeshChunks::Of(shared);
        const auto& materials = renderer.sharedMaterials();
        const int drawn = std::min(mesh->subMeshCount(), static_cast<int>(materials.size()));
        for (int s = 0; s < drawn; ++s) {
            SubMesh sub(*mesh, materials[static_cast<std::size_t>(s)].get());
            if (!chunks) {
                const auto& t = mesh->GetTriangles(s);
                for (std::size_t i = 0; i + 2 < t.size();) i += DrawRun(sub, t, i, i + 5 < t.size(), mirrored);
                continue;
            }
            for (const MeshChunks::Chunk& chunk : chunks->subMeshes[static_cast<std::size_t>(s)]) {
                if (!InView(chunk.bounds.Transformed(m_modelView))) continue;
                const auto& t = mesh->GetTriangles(s);
                for (std::size_t k = 0; k < chunk.starts.size(); ++k) {
                    std::size_t i = chunk.starts[k];
                    const std::size_t end = i + chunk.counts[k];
                    while (i < end) i += DrawRun(sub, t, i, i + 6 <= end, mirrored);
                }
            }
        }
    }

private:
    // What a sub-mesh's corners are drawn with: its material's colour and texture.
    struct SubMesh {
        SubMesh(const Mesh& mesh, const Material* material)
            : color(material ? material->color() : Color::White()), uv(mesh.uv()) {
            if (material && material->mainTexture() && material->mainTexture()->dimension() == BaseTexture::Dimension::Tex2D)
                texture = std::static_pointer_cast<const Texture2D>(material->mainTexture());
        }
        Color color;
        const std::vector<glm::vec2>& uv;
        std::shared_ptr<const Texture2D> texture;
    };

    // Whether any of the box (in view space) may be seen: it is not wholly nearer than the near
    // plane, beyond the far one, or past one side of the view.
    bool InView(const Bounds& box) const {
        if (box.max().z < m_camera.nearClipPlane() || box.min().z > m_camera.farClipPlane()) return false;
        int right = 0, left = 0, above = 0, below = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 p = box.center + box.extents * glm::vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const glm::vec4 clip = m_projection * glm::vec4(p, 1.0f);
            // Comparing with w instead of dividing by it keeps the test right for corners behind
            // the eye, where w is negative. The box is dropped only if all eight corners are past
            // the same side, so one that straddles a corner of the view may be kept unseen.
            right += clip.x > clip.w, left += clip.x < -clip.w, above += clip.y > clip.w, below += clip.y < -clip.w;
        }
        return right < 8 && left < 8 && above < 8 && below < 8;
    }

    // A vertex in view space, with its light when the mesh has normals.
    const glm::vec3& At(int index) {
        const auto i = static_cast<std::size_t>(index);
        if (!m_done[i]) {
            m_done[i] = true;
            m_positions[i] = glm::vec3(m_modelView * glm::vec4(m_mesh->vertices()[i], 1.0f));
            if (i < m_light.size()) m_light[i] = LightOn(Unit(m_normalMatrix * m_mesh->normals()[i]), m_ambient, m_lights);
        }
        return m_positions[i];
    }

    // Draws the triangle at `i`, or the quad the two from `i` make (when `pairable`); returns the
    // indices it took.
    std::size_t DrawRun(const SubMesh& sub, const std::vector<int>& t, std::size_t i, bool pairable, bool mirrored) {
        const int count = pairable ? 6 : 3;
        for (int k = 0; k < count; ++k) At(t[i + static_cast<std::size_t>(k)]);
        // Without normals each face is lit flat, by its own direction.
        glm::vec3 flat(0.0f);
        if (m_light.empty()) {
            const glm::vec3 &a = m_positions[static_cast<std::size_t>(t[i])], &b = m_positions[static_cast<std::size_t>(t[i + 1])],
                            &d = m_positions[static_cast<std::size_t>(t[i + 2])];
            flat = LightOn(Unit(glm::cross(b - a, d - a)) * (mirrored ? -1.0f : 1.0f), m_ambient, m_lights);
        }
        const glm::vec3 base(sub.color.r, sub.color.g, sub.color.b);
        const auto lit = [&](int index) {
            const auto v = static_cast<std::size_t>(index);
            const glm::vec3& light = m_light.empty() ? flat : m_light[v];
            return ViewVertex{m_positions[v], glm::vec4(base * light, sub.color.a), sub.uv.empty() ? glm::vec2(0.0f) : sub.uv[v]};
        };
        if (int q[4]; pairable && QuadOf(t, i, q)) {
            m_triangles.AddQuad(lit(q[0]), lit(q[1]), lit(q[2]), lit(q[3]), mirrored, sub.texture);
            return 6;
        }
        m_triangles.Add(lit(t[i]), lit(t[i + 1]), lit(t[i + 2]), mirrored, sub.texture);
        return 3;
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
    const Mesh* m_mesh = nullptr;
    glm::mat4 m_modelView{1.0f};
    glm::mat3 m_normalMatrix{1.0f};
    std::vector<glm::vec3> m_positions;
    std::vector<glm::vec3> m_light;
    std::vector<bool> m_done;
};

}  // namespace

void WorldRenderer::Describe(int width, int height, std::vector<DrawCommand>& out) {
    if (MeshRenderer::Live().empty()) {
        MadeCache().clear();  // a scene without meshes keeps none of the last one's
        return;
    }
    if (width <= 0 || height <= 0) return;
    std::vector<Camera*> cameras;
    // With one camera or none, no walk over a scene of many objects is needed to find them.
    if (Camera::liveCount() <= 1) {
        if (Camera* only = Camera::main()) Describe(*only, width, height, out);
        return;
    }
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
    const glm::vec3 ambient = [] {
        const Color& a = RenderSettings::ambientLight();
        return glm::vec3(a.r, a.g, a.b);
    }();
    MadeFrom common;
    common.camera = &camera;
    common.projection = projection;
    common.lights = lights;
    common.ambient = ambient;
    MeshDrawer drawer(triangles, view, projection.matrix, camera, std::move(lights));
    static std::uint64_t pass = 0;
    ++pass;
    for (const MeshRenderer* renderer : MeshRenderer::Live()) {
        const auto* filter = renderer->gameObject().GetComponent<MeshFilter>();
        // A small mesh costs less to draw again than to compare with what it was made from.
        if (!filter || !filter->sharedMesh() || !MeshChunks::IsBig(*filter->sharedMesh())) {
            drawer.Draw(*renderer);
            continue;
        }
        // What the renderer's triangles come from: the same as last time, the same triangles.
        MadeFrom from = common;
        from.modelView = view * renderer->transform().localToWorldMatrix();
        from.mesh = filter->sharedMesh();
        from.meshVersion = from.mesh->version();
        for (const auto& m : renderer->sharedMaterials())
            from.materials.emplace_back(m.get(), m ? m->color() : Color::White(), m ? m->mainTexture().get() : nullptr);
        Made& made = MadeCache()[{renderer, &camera}];
        made.pass = pass;
        made.renderer = renderer;
        made.camera = &camera;
        if (made.from && *made.from == from) {
            triangles.AddKept(made.kept);
            continue;
        }
        const std::size_t first = triangles.size();
        drawer.Draw(*renderer);
        made.kept = triangles.KeptSince(first);
        made.from = std::move(from);
    }
    // What no live renderer asked for this time goes, and with it the textures it held; so does
    // what a camera or a renderer that is gone left.
    std::erase_if(MadeCache(), [&](const auto& entry) {
        const Made& made = entry.second;
        return !made.renderer || !made.camera || (entry.first.second == &camera && made.pass != pass);
    });
    triangles.Emit(out);
}

}  // namespace engine

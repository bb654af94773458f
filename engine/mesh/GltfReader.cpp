// Mesh assets: glTF 2.0 files read by tinygltf, turned into one engine mesh.
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/assets/ResourcesStore.h"
#include "engine/mesh/Mesh.h"

namespace engine {
namespace {

// Registered when the program starts, so the kind can be found by name before its first use.
[[maybe_unused]] const AssetKind& g_registered = Mesh::Kind();

// Marked noreturn so that a failing branch, such as the default case of a switch on component
// types, needs no break or value after it. The exception leaves ReadGltf before a mesh is
// returned.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("glTF: " + what); }

// What one mesh file may hold. Beyond these a file is refused, naming the count that ran over:
// each placed primitive becomes a sub-mesh drawn on its own, and one node may place a mesh many
// times over, so the placed vertices are counted as well as the file's own nodes.
constexpr std::size_t kMaxNodes = 100'000;
constexpr std::size_t kMaxPrimitives = 100'000;
// Counted per placement: a mesh of 1,000 vertices fits 4,000 times, and placement 4,001 is
// refused. The limit also keeps vertex numbers far inside the range of int, which the triangle
// lists use.
constexpr std::size_t kMaxVertices = 4'000'000;
// glTF itself nests a handful of levels. tinygltf copies free-form values ("extras",
// "extensions") into trees of its own by recursion, one call per level, so far deeper JSON
// is refused before it is parsed.
constexpr int kMaxJsonDepth = 64;

// One pass over the bytes with a counter and no recursion, so deep input costs the check no stack.
// Objects and arrays count alike: {"a":[{ is three deep. Whether the JSON is well formed is left
// to the parser.
void RequireShallowJson(std::string_view json) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                // The character after a backslash is skipped, so the quote in \" does not end the
                // string. Otherwise brackets in the rest of that text would count as nesting.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The depth is raised before it is compared, so 64 open levels pass and the bracket
            // that opens the 65th fails.
            if (++depth > kMaxJsonDepth)
                Fail("the JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels (at byte " + std::to_string(i) + ")");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

// The JSON of a .glb: its first chunk, after the 12-byte header and the chunk's own 8. A file
// too short for that is left to the parser to refuse.
std::string_view GlbJson(const std::vector<unsigned char>& bytes) {
    // The empty view holds no brackets, so it passes RequireShallowJson and the file goes on to
    // the parser.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return {};
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    const std::size_t available = bytes.size() - 20;
    // The length is the file's own claim, so it is cut to the bytes present: a chunk claiming
    // 1,000 bytes in a 120-byte file gives a view of 100. The view points into `bytes` and must
    // not outlive it.
    return {reinterpret_cast<const char*>(bytes.data()) + 20, std::min<std::size_t>(length, available)};
}

// A file in the store may not reach files beside it: buffers must be inside it (data: URIs,
// or the binary chunk of a .glb), and images are not read at all (materials come from the
// engine's own material files).
tinygltf::FsCallbacks NoFiles() {
    tinygltf::FsCallbacks fs{};
    // Said to exist, so that the read below can say why it is refused.
    fs.FileExists = [](const std::string&, void*) { return true; };
    fs.ExpandFilePath = [](const std::string& path, void*) { return path; };
    // Returning false makes the load fail for a buffer that names an outside file, and the text
    // put in `err` gives the reason.
    fs.ReadWholeFile = [](std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
        if (err) *err += "\"" + path + "\" is outside the file; buffers must be embedded (data: URI or .glb)";
        return false;
    };
    fs.WriteWholeFile = [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; };
    return fs;
}

// Returning true tells tinygltf that the image was handled, so a file with embedded textures still
// loads although no pixels are decoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

class Converter {
public:
    explicit Converter(const tinygltf::Model& model) : m_model(model) {}

    // Gathers the whole scene in the members first and touches `out` after the last of its own
    // checks, so a file refused during the walk leaves `out` as it was. The members are moved out
    // at the end, so one Converter serves one Run.
    void Run(Mesh& out) {
        if (m_model.meshes.empty()) Fail("the file has no mesh");
        if (m_model.nodes.size() > kMaxNodes)
            Fail("the file has " + std::to_string(m_model.nodes.size()) + " nodes; at most " + std::to_string(kMaxNodes) + " are read");
        if (m_model.scenes.empty()) {
            // With no scene there is no placement to follow: each mesh is taken once,
            // untransformed, in file order, and any nodes are ignored.
            for (std::size_t m = 0; m < m_model.meshes.size(); ++m) AddMesh(static_cast<int>(m), glm::dmat4(1.0));
        } else {
            // A negative default means the file names none, and scene 0 is used.
            const int sceneIndex = m_model.defaultScene >= 0 ? m_model.defaultScene : 0;
            if (sceneIndex >= static_cast<int>(m_model.scenes.size())) Fail("the default scene does not exist");
            AddNodes(m_model.scenes[static_cast<std::size_t>(sceneIndex)].nodes);
        }
        if (m_subMeshes.empty()) Fail("the scene places no mesh");

        out.Clear();
        out.SetVertices(std::move(m_vertices));
        // Normals are all or nothing. If one placed primitive lacks them, the gathered ones are
        // dropped too and the whole mesh is recalculated below, once the sub-meshes supply the
        // triangles.
        if (m_allNormals) out.SetNormals(std::move(m_normals));
        if (m_anyUv) out.SetUV(std::move(m_uv));
        out.SetSubMeshes(std::move(m_subMeshes));
        if (!m_allNormals) out.RecalculateNormals();
    }

private:
    // The node trees under `roots`, parents before children and children in their order, kept
    // on a list of its own: a file's nesting costs no call depth.
    void AddNodes(const std::vector<int>& roots) {
        struct Pending {
            int node;
            int parent;  // -1 for a root
        };
        std::vector<Pending> pending;
        // Pushed in reverse because the list is popped from the back. With roots 0 and 3, and 1
        // and 2 as children of 0, the visits run 0, 1, 2, 3, which is also the order of the
        // sub-meshes.
        for (auto r = roots.rbegin(); r != roots.rend(); ++r) pending.push_back({*r, -1});
        std::vector<glm::dmat4> worlds(m_model.nodes.size());
        std::vector<bool> placed(m_model.nodes.size(), false);
        while (!pending.empty()) {
            const Pending next = pending.back();
            pending.pop_back();
            const int index = next.node;
            if (index < 0 || index >= static_cast<int>(m_model.nodes.size())) Fail("node " + std::to_string(index) + " does not exist");
            const auto at = static_cast<std::size_t>(index);
            // Allowing each node one visit is what ends the walk on a cycle. It also refuses a
            // node shared by two parents.
            if (placed[at]) Fail("node " + std::to_string(index) + " is placed twice (a cycle?)");
            placed[at] = true;
            const tinygltf::Node& node = m_model.nodes[at];
            const glm::dmat4 parent = next.parent < 0 ? glm::dmat4(1.0) : worlds[static_cast<std::size_t>(next.parent)];
            // The parent's entry in `worlds` is already filled, since children are pushed after
            // their parent has been placed.
            worlds[at] = parent * LocalMatrix(node, index);
            if (node.mesh >= 0) AddMesh(node.mesh, worlds[at]);
            for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) pending.push_back({*c, index});
        }
    }

    // A full matrix wins over the separate parts; both glTF and glm store it column by column, so
    // it is copied unchanged. Otherwise the result is translation * rotation * scale, so scale
    // acts first: scale 2 and translation (1,0,0) take (1,0,0) to (3,0,0). A missing part counts
    // as identity.
    static glm::dmat4 LocalMatrix(const tinygltf::Node& node, int index) {
        if (node.matrix.size() == 16) return glm::make_mat4(node.matrix.data());
        if (!node.matrix.empty()) Fail("node " + std::to_string(index) + " has a matrix that is not 16 numbers");
        glm::dmat4 m(1.0);
        if (node.translation.size() == 3) m = glm::translate(m, glm::make_vec3(node.translation.data()));
        if (node.rotation.size() == 4) {
            const auto& r = node.rotation;  // x y z w
            // glm's constructor takes w first, while glTF stores it last.
            m = m * glm::mat4_cast(glm::dquat(r[3], r[0], r[1], r[2]));
        }
        if (node.scale.size() == 3) m = glm::scale(m, glm::make_vec3(node.scale.data()));
        return m;
    }

    void AddMesh(int index, const glm::dmat4& world) {
        if (index < 0 || index >= static_cast<int>(m_model.meshes.size())) Fail("mesh " + std::to_string(index) + " does not exist");
        const tinygltf::Mesh& mesh = m_model.meshes[static_cast<std::size_t>(index)];
        // The subtraction cannot wrap: each primitive adds exactly one sub-mesh and this test runs
        // before any are added. With 99,990 placed, a mesh of 10 primitives still fits and one of
        // 11 does not.
        if (mesh.primitives.size() > kMaxPrimitives - m_subMeshes.size())
            Fail("the scene places more than " + std::to_string(kMaxPrimitives) + " primitives");
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p)
            AddPrimitive(mesh.primitives[p], world, "mesh " + std::to_string(index) + " primitive " + std::to_string(p));
    }

    void AddPrimitive(const tinygltf::Primitive& primitive, const glm::dmat4& world, const std::string& where) {
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES) Fail(where + ": only triangles are read, not mode " + std::to_string(primitive.mode));
        const auto position = primitive.attributes.find("POSITION");
        if (position == primitive.attributes.end()) Fail(where + " has no POSITION");
        const std::vector<glm::vec3> positions = ReadVectors<3>(position->second, where + " POSITION");
        if (positions.size() > kMaxVertices - m_vertices.size())
            Fail("the scene places more than " + std::to_string(kMaxVertices) + " vertices");
        const auto normal = primitive.attributes.find("NORMAL");
        const auto texcoord = primitive.attributes.find("TEXCOORD_0");
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uv;
        if (normal != primitive.attributes.end()) normals = ReadVectors<3>(normal->second, where + " NORMAL");
        if (texcoord != primitive.attributes.end()) uv = ReadVectors<2>(texcoord->second, where + " TEXCOORD_0");
        // An accessor with no elements is treated like an absent attribute; otherwise there must
        // be one normal per position, because the loop below reads both with the same i.
        if (!normals.empty() && normals.size() != positions.size()) Fail(where + ": NORMAL and POSITION counts differ");
        if (!uv.empty() && uv.size() != positions.size()) Fail(where + ": TEXCOORD_0 and POSITION counts differ");

        // glTF is right-handed; the engine is left-handed: mirror x. A mirror turns the winding
        // round, and so does a node placement that mirrors.
        const glm::dmat3 normalMatrix = glm::transpose(glm::inverse(glm::dmat3(world)));
        // A positive determinant means the node does not mirror, so the x mirror alone has turned
        // the winding and two corners are swapped back. If the node mirrors as well, the two
        // cancel and the order stays.
        const bool reverse = glm::determinant(glm::dmat3(world)) > 0.0;
        // A primitive's indices start at 0 for its own vertices, while all primitives share one
        // vertex list, so this offset is added to each index.
        const auto base = static_cast<int>(m_vertices.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            glm::dvec3 p = glm::dvec3(world * glm::dvec4(glm::dvec3(positions[i]), 1.0));
            m_vertices.emplace_back(static_cast<float>(-p.x), static_cast<float>(p.y), static_cast<float>(p.z));
            glm::vec3 n(0.0f);
            if (!normals.empty()) {
                // The inverse transpose keeps normals perpendicular under uneven scale: stretching
                // x by 2 turns (1,1,0) into the direction (0.5,1,0). The length changes, so it is
                // normalised below.
                const glm::dvec3 carried = normalMatrix * glm::dvec3(normals[i]);
                const double length = glm::length(carried);
                // A zero-length normal stays zero instead of being divided by its length.
                if (length > 0.0) n = glm::vec3(glm::dvec3(-carried.x, carried.y, carried.z) / length);
            }
            m_normals.push_back(n);
            // glTF's v runs down the image; ours runs up.
            m_uv.push_back(uv.empty() ? glm::vec2(0.0f) : glm::vec2(uv[i].x, 1.0f - uv[i].y));
        }
        m_allNormals = m_allNormals && !normals.empty();
        m_anyUv = m_anyUv || !uv.empty();

        std::vector<int> indices;
        if (primitive.indices >= 0) {
            indices = ReadIndices(primitive.indices, positions.size(), where + " indices");
        } else {
            // Without indices the vertices are used in order, each three making a triangle.
            for (std::size_t i = 0; i < positions.size(); ++i) indices.push_back(static_cast<int>(i));
        }
        if (indices.size() % 3 != 0) Fail(where + ": " + std::to_string(indices.size()) + " indices are not whole triangles");
        // Added even when there are no indices, so sub-meshes and placed primitives stay one to
        // one.
        std::vector<int>& triangles = m_subMeshes.emplace_back();
        triangles.reserve(indices.size());
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            triangles.push_back(base + indices[i]);
            // With base 100 and indices 0, 1, 2, the reversed triangle is 100, 102, 101.
            triangles.push_back(base + indices[reverse ? i + 2 : i + 1]);
            triangles.push_back(base + indices[reverse ? i + 1 : i + 2]);
        }
    }

    // The bytes of an accessor's elements, checked to lie inside its buffer: a pointer to the
    // first and the distance between them.
    std::pair<const unsigned char*, std::size_t> Elements(const tinygltf::Accessor& a, std::size_t elementSize,
                                                          const std::string& what) const {
        if (a.sparse.isSparse) Fail(what + " is sparse, which is not read");
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m_model.bufferViews.size()))
            Fail(what + " has no buffer view");
        const tinygltf::BufferView& view = m_model.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(m_model.buffers.size())) Fail(what + " has no buffer");
        const std::vector<unsigned char>& data = m_model.buffers[static_cast<std::size_t>(view.buffer)].data;
        // A stride of 0 means that the elements are tightly packed.
        const std::size_t stride = view.byteStride ? view.byteStride : elementSize;
        if (stride < elementSize) Fail(what + ": the stride is smaller than an element");
        const std::size_t end = view.byteOffset + view.byteLength;
        const std::size_t first = view.byteOffset + a.byteOffset;
        if (end > data.size() || end < view.byteOffset) Fail(what + ": the buffer view runs past its buffer");
        // The last element needs its own size, not a full stride: 12-byte elements at stride 32 in
        // a 108-byte view give (108 - 12) / 32 = 3, so 4 fit. Dividing avoids overflow from
        // multiplying a huge count.
        if (a.count > 0 && (first > end || end - first < elementSize || (end - first - elementSize) / stride < a.count - 1))
            Fail(what + ": " + std::to_string(a.count) + " elements run past the buffer view");
        return {data.data() + first, stride};
    }

    // Reads floats as they are and normalised unsigned integers as 0..1, so byte 51 becomes 0.2.
    // Elements checks the count against the buffer before `out` is sized by it.
    template <int N>
    std::vector<glm::vec<N, float>> ReadVectors(int index, const std::string& what) const {
        const tinygltf::Accessor& a = Accessor(index, what);
        const int wanted = N == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC2;
        if (a.type != wanted) Fail(what + " is not a " + std::to_string(N) + "-vector accessor");
        std::size_t componentSize = 0;
        float scale = 1.0f;
        switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: componentSize = 4; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: componentSize = 1, scale = 1.0f / 255.0f; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: componentSize = 2, scale = 1.0f / 65535.0f; break;
            default: Fail(what + " has component type " + std::to_string(a.componentType) + ", which is not read");
        }
        if (componentSize != 4 && !a.normalized) Fail(what + " has integer components that are not normalised");
        const auto [first, stride] = Elements(a, componentSize * N, what);
        std::vector<glm::vec<N, float>> out(a.count);
        for (std::size_t i = 0; i < a.count; ++i) {
            const unsigned char* element = first + i * stride;
            for (int c = 0; c < N; ++c) {
                const unsigned char* at = element + static_cast<std::size_t>(c) * componentSize;
                float v = 0.0f;
                if (componentSize == 4) {
                    std::memcpy(&v, at, 4);
                } else if (componentSize == 2) {
                    std::uint16_t s;
                    std::memcpy(&s, at, 2);
                    v = static_cast<float>(s) * scale;
                } else {
                    v = static_cast<float>(*at) * scale;
                }
                // A NaN or infinity would otherwise spread through the node transforms into the
                // mesh.
                if (!std::isfinite(v)) Fail(what + ": element " + std::to_string(i) + " is not a finite number");
                out[i][c] = v;
            }
        }
        return out;
    }

    std::vector<int> ReadIndices(int index, std::size_t vertexCount, const std::string& what) const {
        const tinygltf::Accessor& a = Accessor(index, what);
        if (a.type != TINYGLTF_TYPE_SCALAR) Fail(what + " is not a scalar accessor");
        std::size_t size = 0;
        switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: size = 1; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: size = 2; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: size = 4; break;
            default: Fail(what + " has component type " + std::to_string(a.componentType) + ", which is not an index type");
        }
        const auto [first, stride] = Elements(a, size, what);
        std::vector<int> out(a.count);
        for (std::size_t i = 0; i < a.count; ++i) {
            std::uint32_t v = 0;
            const unsigned char* at = first + i * stride;
            if (size == 1) v = *at;
            if (size == 2) {
                std::uint16_t s;
                std::memcpy(&s, at, 2);
                v = s;
            }
            if (size == 4) std::memcpy(&v, at, 4);
            // Checked against this primitive's own count, before the base is added. Past it, an
            // index could land among another primitive's vertices.
            if (v >= vertexCount) Fail(what + ": index " + std::to_string(v) + " of " + std::to_string(vertexCount) + " vertices");
            out[i] = static_cast<int>(v);
        }
        return out;
    }

    const tinygltf::Accessor& Accessor(int index, const std::string& what) const {
        if (index < 0 || index >= static_cast<int>(m_model.accessors.size())) Fail(what + ": accessor " + std::to_string(index) + " does not exist");
        return m_model.accessors[static_cast<std::size_t>(index)];
    }

    // A reference, so the model must outlive the converter.
    const tinygltf::Model& m_model;
    // Kept the same length as m_uv: primitives without normals or UVs add zeros, so one vertex
    // number fits all three lists.
    std::vector<glm::vec3> m_vertices, m_normals;
    std::vector<glm::vec2> m_uv;
    std::vector<std::vector<int>> m_subMeshes;
    bool m_allNormals = true;
    bool m_anyUv = false;
};

std::shared_ptr<Mesh> ReadGltf(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
    // tinygltf takes the length as an unsigned int, so a larger size would be cut short by the
    // cast below.
    if (bytes.size() > UINT32_MAX) Fail("the file is too large");
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks(NoFiles());
    loader.SetImageLoader(&SkipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    const auto length = static_cast<unsigned int>(bytes.size());
    const bool binary = file.extension() == ".glb";
    // Must come before the load, because parsing is where the deep recursion would happen.
    RequireShallowJson(binary ? GlbJson(bytes) : std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), length, "")
                           : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()), length, "");
    if (!ok) Fail(err.empty() ? std::string("the file does not parse") : err);
    auto mesh = std::make_shared<Mesh>();
    Converter(model).Run(*mesh);
    return mesh;
}

}  // namespace

// The static is initialised on the first call, so the kind is registered once and later calls
// return the same reference.
const AssetKind& Mesh::Kind() {
    static const AssetKind& kind = ResourcesStore::Instance().RegisterKind(AssetKind{
        "Mesh",
        {".gltf", ".glb"},
        [](const std::filesystem::path& file, std::vector<unsigned char> bytes, const std::string&) {
            return ReadGltf(file, bytes);
        },
    });
    return kind;
}

}  // namespace engine

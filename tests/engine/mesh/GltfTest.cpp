// Mesh assets from glTF 2.0 files: the geometry arrives in the engine's left-handed world, and
// malformed files are errors naming the file and the fault.
#include <gtest/gtest.h>

#include <cstring>

#include "../assets/StoreFixture.h"
#include "engine/assets/ResourceError.h"
#include "engine/mesh/Mesh.h"

using namespace engine;
using namespace assets_test;

namespace {

// Builds a tiny glTF file in memory and loads it through the asset store, to check how geometry is
// converted and how faults are reported. TriangleBuffer lays out the raw bytes with Append, Base64
// turns them into text, and Gltf embeds that text as a data URI in JSON whose offsets match the
// layout. A change to the buffer therefore needs a matching change to the views and accessors. The
// tests write the text with Put and then load it by its name without the extension.
std::string Base64(const Bytes& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Packs three bytes into 24 bits, to be cut into four groups of six; bytes past the end
        // count as 0.
        const unsigned n = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        // One leftover byte ends in two '=' signs and two leftover bytes in one. The 104 bytes of
        // the triangle are 34 groups and 2 bytes, so its text ends in a single '='.
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

template <class T>
void Append(Bytes& b, std::initializer_list<T> values) {
    for (T v : values) {
        unsigned char raw[sizeof(T)];
        // Copies the value in the machine's own byte order; glTF data is little-endian, so this
        // relies on a little-endian machine.
        std::memcpy(raw, &v, sizeof(T));
        b.insert(b.end(), raw, raw + sizeof(T));
    }
}

// One triangle facing +z (glTF's front, towards a viewer at +z): positions at 0, normals at
// 36, texture coordinates at 72, three 16-bit indices at 96.
Bytes TriangleBuffer() {
    Bytes b;
    // Nine floats of four bytes each fill 36 bytes, which is why the normals start at 36.
    Append<float>(b, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    Append<float>(b, {0, 0, 1, 0, 0, 1, 0, 0, 1});
    Append<float>(b, {0, 0, 1, 0, 0, 1});
    // The fourth index is only padding: three take 6 bytes and the fourth makes 8, for a total of
    // 36 + 36 + 24 + 8 = 104, the byteLength given in the JSON.
    Append<std::uint16_t>(b, {0, 1, 2, 0});
    return b;
}

// A glTF file around the triangle; the parts may be swapped for broken ones.
std::string Gltf(std::string node = R"({"mesh": 0, "translation": [2, 0, 0]})", std::string mode = "4",
                 std::string indexCount = "3", std::string uri = "") {
    // Without a uri of its own, the file carries the triangle's bytes inside it.
    if (uri.empty()) uri = "data:application/octet-stream;base64," + Base64(TriangleBuffer());
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [)" + node + R"(],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "mode": )" +
           mode + R"(}]}],
      "buffers": [{"byteLength": 104, "uri": ")" + uri + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 96}, {"buffer": 0, "byteOffset": 96, "byteLength": 8}],
      "accessors": [
        {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0,0,0], "max": [1,1,0]},
        {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
        {"bufferView": 0, "byteOffset": 72, "componentType": 5126, "count": 3, "type": "VEC2"},
        {"bufferView": 1, "byteOffset": 0, "componentType": 5123, "count": )" +
           indexCount + R"(, "type": "SCALAR"}]})";
}

class GltfMeshes : public StoreFixture {};

TEST_F(GltfMeshes, ArriveMirroredIntoTheLeftHandedWorldStillFacingTheirFront) {
    Put("Models/Triangle.gltf", FromText(Gltf()));
    const auto mesh = Store().Load<Mesh>("Models/Triangle");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexCount(), 3);
    EXPECT_EQ(mesh->vertices()[0], glm::vec3(-2, 0, 0)) << "placed by its node, x mirrored";
    // The vertex at x = 1 moves to 3 by the node's translation and is then mirrored to -3.
    EXPECT_EQ(mesh->vertices()[1], glm::vec3(-3, 0, 0));
    EXPECT_EQ(mesh->vertices()[2], glm::vec3(-2, 1, 0));
    EXPECT_EQ(mesh->normals()[0], glm::vec3(0, 0, 1));
    // The file has (1, 0) here; v becomes 1 - 0 = 1. The next vertex goes from (0, 1) to (0, 0) in
    // the same way.
    EXPECT_EQ(mesh->uv()[1], glm::vec2(1, 1)) << "v runs up the image";
    EXPECT_EQ(mesh->uv()[2], glm::vec2(0, 0));
    ASSERT_EQ(mesh->subMeshCount(), 1);
    const auto& t = mesh->GetTriangles(0);
    ASSERT_EQ(t.size(), 3u);
    const auto& v = mesh->vertices();
    // Mirroring x turns the winding round, so the indices must be reordered as well. In the file's
    // order 0, 1, 2 the mirrored edges (-1, 0, 0) and (0, 1, 0) have the cross product (0, 0, -1),
    // against the normal.
    EXPECT_GT(glm::dot(glm::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]), mesh->normals()[0]), 0.0f)
        << "front faces wind clockwise in the engine";
}

TEST_F(GltfMeshes, MalformedFilesAreErrorsNamingTheFaultAndHarmNoOtherMesh) {
    struct Case {
        const char* name;
        std::string text;
        const char* fault;
    };
    // Each text has one fault. Six indices, for example, need 12 bytes but their view has 8, and
    // in NodeCycle node 0 is its own child. Gltf's arguments go by position, so the later cases
    // repeat the defaults before the part they swap.
    const Case cases[] = {
        {"NotJson", "{ this is not json", "glTF: "},
        {"NoMesh", R"({"asset": {"version": "2.0"}})", "the file has no mesh"},
        {"Lines", Gltf(R"({"mesh": 0})", "1"), "only triangles are read, not mode 1"},
        {"IndexPastVertices", Gltf(R"({"mesh": 0})", "4", "6"), "indices: 6 elements run past the buffer view"},
        {"NodeCycle", Gltf(R"({"mesh": 0, "children": [0]})"), "node 0 is placed twice"},
        {"MissingMesh", Gltf(R"({"mesh": 3})"), "mesh 3 does not exist"},
        {"ExternalBuffer", Gltf(R"({"mesh": 0})", "4", "3", "../../secret.bin"), "buffers must be embedded"},
    };
    // Written before the faulty files but loaded after them, to show that their errors do not
    // disturb the store.
    Put("Models/Good.gltf", FromText(Gltf()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string("Models/") + c.name + ".gltf";
        Put(file, FromText(c.text));
        try {
            Store().Load<Mesh>(std::string("Models/") + c.name);
            ADD_FAILURE() << "no error";
        } catch (const ResourceError& e) {
            const std::string what = e.what();
            // The message must give the file with its extension, although Load was called without
            // one.
            EXPECT_NE(what.find(file), std::string::npos) << what;
            EXPECT_NE(what.find(c.fault), std::string::npos) << what;
        }
    }
    const auto good = Store().Load<Mesh>("Models/Good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->vertexCount(), 3);
}

}  // namespace

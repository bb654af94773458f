// Mesh assets from glTF 2.0 files: the geometry arrives in the engine's left-handed world, and
// malformed files are errors naming the file and the fault.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../assets/StoreFixture.h"
#include "engine/assets/ResourceError.h"
#include "engine/mesh/Mesh.h"

using namespace engine;
using namespace assets_test;

namespace {

// Encodes the triangle's buffer for a data URI. Its 104 bytes are 34 full groups and 2 bytes over,
// so the text has 35 * 4 = 140 characters and ends in one '='.
std::string Base64(const Bytes& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned n = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// Appends the values as they lie in memory, which is the little-endian order glTF asks for on a
// little-endian machine. Callers name T themselves: left to deduction, a list such as {0, 1, 2, 0}
// would be written as 32-bit ints, and the offsets of the accessors would no longer fit.
template <class T>
void Append(Bytes& b, std::initializer_list<T> values) {
    for (T v : values) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        b.insert(b.end(), raw, raw + sizeof(T));
    }
}

// One triangle facing +z (glTF's front, towards a viewer at +z): positions at 0, normals at
// 36, texture coordinates at 72, three 16-bit indices at 96.
Bytes TriangleBuffer() {
    Bytes b;
    Append<float>(b, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    Append<float>(b, {0, 0, 1, 0, 0, 1, 0, 0, 1});
    Append<float>(b, {0, 0, 1, 0, 0, 1});
    // The fourth index is padding that no accessor with a count of 3 reads. It brings the buffer
    // to 96 + 8 = 104 bytes, a multiple of 4, so Glb can write it as a chunk without filling it
    // up.
    Append<std::uint16_t>(b, {0, 1, 2, 0});
    return b;
}

// A glTF file around the triangle; the parts may be swapped for broken ones.
std::string Gltf(std::string node = R"({"mesh": 0, "translation": [2, 0, 0]})", std::string mode = "4",
                 std::string indexCount = "3", std::string uri = "") {
    // An empty uri stands for the embedded triangle; a test passes its own to point the buffer
    // elsewhere.
    if (uri.empty()) uri = "data:application/octet-stream;base64," + Base64(TriangleBuffer());
    // The node text is set between the brackets of the array as it is, so it may hold several
    // nodes separated by commas, as NodeChain does. The scene has node 0 as its root.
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

// A chain of `depth` nodes, each one step along +x from its parent; only the last places the
// triangle.
std::string NodeChain(int depth) {
    // The nodes stand side by side in one array and refer to their children by index, so the JSON
    // stays shallow however long the chain is. For a depth of 3, node 0 has child 1, node 1 has
    // child 2, and node 2 holds the mesh, 3 steps along x. The depth must be at least 1.
    std::string nodes;
    for (int i = 0; i < depth; ++i) {
        if (i > 0) nodes += ", ";
        nodes += i + 1 < depth ? R"({"translation": [1, 0, 0], "children": [)" + std::to_string(i + 1) + "]}"
                               : std::string(R"({"mesh": 0, "translation": [1, 0, 0]})");
    }
    return Gltf(nodes);
}

// One mesh of `primitives` copies of the triangle, placed by `nodes` root nodes.
std::string ManyParts(int nodes, int primitives) {
    std::string text = Gltf();
    // Only positions and indices are named, which keeps thousands of copies short; without a mode,
    // glTF takes a primitive as triangles.
    std::string primitive = R"({"attributes": {"POSITION": 0}, "indices": 3})";
    std::string list;
    for (int i = 0; i < primitives; ++i) list += (i ? ", " : "") + primitive;
    const std::string meshesFrom = R"("meshes": [{"primitives": [)";
    const std::size_t m = text.find(meshesFrom);
    // The first "]}]" after the start closes the primitive list, so the text between the two marks
    // is the list's content and its brackets stay.
    const std::size_t mEnd = text.find("]}]", m);
    text.replace(m + meshesFrom.size(), mEnd - m - meshesFrom.size(), list);
    std::string nodeList, roots;
    for (int i = 0; i < nodes; ++i) {
        nodeList += std::string(i ? ", " : "") + R"({"mesh": 0})";
        roots += (i ? ", " : "") + std::to_string(i);
    }
    // The "{" in the pattern tells the array of nodes from the scene's "nodes": [0], which comes
    // earlier in the text.
    const std::size_t n = text.find(R"("nodes": [{)");
    const std::size_t nEnd = text.find("}],", n);
    text.replace(n, nEnd + 2 - n, R"("nodes": [)" + nodeList + "]");
    const std::size_t r = text.find(R"("scenes": [{"nodes": [0]}])");
    // Every node becomes a root, so the scene places nodes * primitives parts although the file
    // lists each primitive once.
    text.replace(r, std::string(R"("scenes": [{"nodes": [0]}])").size(), R"("scenes": [{"nodes": [)" + roots + "]}]");
    return text;
}

// A binary glTF file: the JSON chunk, then the triangle's buffer as the binary chunk.
Bytes Glb(std::string json) {
    // A chunk's length must be a multiple of 4, and trailing spaces are what JSON allows as
    // filling. The text was passed by value, so the caller's string is not changed.
    const Bytes buffer = TriangleBuffer();
    while (json.size() % 4) json += ' ';
    Bytes out = FromText("glTF");
    const auto u32 = [&](std::uint32_t v) { Append<std::uint32_t>(out, {v}); };
    u32(2);
    // The total covers the 12-byte header and both chunks with their 8-byte heads: a JSON text of
    // 100 bytes gives 12 + 8 + 100 + 8 + 104 = 232.
    u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + buffer.size()));
    u32(static_cast<std::uint32_t>(json.size()));
    u32(0x4E4F534Au);  // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<std::uint32_t>(buffer.size()));
    u32(0x004E4942u);  // "BIN"
    out.insert(out.end(), buffer.begin(), buffer.end());
    return out;
}

class GltfMeshes : public StoreFixture {};

TEST_F(GltfMeshes, ArriveMirroredIntoTheLeftHandedWorldStillFacingTheirFront) {
    Put("Models/Triangle.gltf", FromText(Gltf()));
    const auto mesh = Store().Load<Mesh>("Models/Triangle");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexCount(), 3);
    // The node moves the corner (0, 0, 0) to (2, 0, 0), and the mirroring turns that into (-2, 0,
    // 0). Whole numbers this small are exact in a float, so plain equality will do.
    EXPECT_EQ(mesh->vertices()[0], glm::vec3(-2, 0, 0)) << "placed by its node, x mirrored";
    EXPECT_EQ(mesh->vertices()[1], glm::vec3(-3, 0, 0));
    EXPECT_EQ(mesh->vertices()[2], glm::vec3(-2, 1, 0));
    EXPECT_EQ(mesh->normals()[0], glm::vec3(0, 0, 1));
    // The file says (1, 0) for this corner, with v running down; 1 - v makes it (1, 1).
    EXPECT_EQ(mesh->uv()[1], glm::vec2(1, 1)) << "v runs up the image";
    EXPECT_EQ(mesh->uv()[2], glm::vec2(0, 0));
    ASSERT_EQ(mesh->subMeshCount(), 1);
    const auto& t = mesh->GetTriangles(0);
    ASSERT_EQ(t.size(), 3u);
    const auto& v = mesh->vertices();
    // Mirroring alone would turn the triangle's back to the front: the order 0, 1, 2 over the
    // mirrored corners gives a cross product along -z. The loader has to swap two indices, and 0,
    // 2, 1 gives +z again, along the normal.
    EXPECT_GT(glm::dot(glm::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]), mesh->normals()[0]), 0.0f)
        << "front faces wind clockwise in the engine";
}

TEST_F(GltfMeshes, MalformedFilesAreErrorsNamingTheFaultAndHarmNoOtherMesh) {
    struct Case {
        const char* name;
        std::string text;
        // Looked for as a part of the message. The NotJson row asks only for the prefix, so the
        // wording after it is left open.
        const char* fault;
    };
    // Each row breaks one thing. Six 16-bit indices, for instance, need 12 bytes where the buffer
    // view has 8, and the node that lists itself as a child would be reached a second time.
    const Case cases[] = {
        {"NotJson", "{ this is not json", "glTF: "},
        {"NoMesh", R"({"asset": {"version": "2.0"}})", "the file has no mesh"},
        {"Lines", Gltf(R"({"mesh": 0})", "1"), "only triangles are read, not mode 1"},
        {"IndexPastVertices", Gltf(R"({"mesh": 0})", "4", "6"), "indices: 6 elements run past the buffer view"},
        {"NodeCycle", Gltf(R"({"mesh": 0, "children": [0]})"), "node 0 is placed twice"},
        {"MissingMesh", Gltf(R"({"mesh": 3})"), "mesh 3 does not exist"},
        {"ExternalBuffer", Gltf(R"({"mesh": 0})", "4", "3", "../../secret.bin"), "buffers must be embedded"},
    };
    Put("Models/Good.gltf", FromText(Gltf()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string("Models/") + c.name + ".gltf";
        Put(file, FromText(c.text));
        try {
            Store().Load<Mesh>(std::string("Models/") + c.name);
            // Reached only when Load throws nothing. The failure is recorded and the loop goes on
            // to the next row.
            ADD_FAILURE() << "no error";
        } catch (const ResourceError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(file), std::string::npos) << what;
            EXPECT_NE(what.find(c.fault), std::string::npos) << what;
        }
    }
    // Loaded after all the failures, to show that they left the store able to read a valid file.
    const auto good = Store().Load<Mesh>("Models/Good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->vertexCount(), 3);
}

TEST_F(GltfMeshes, NodesNestedFifteenThousandDeepArePlacedThroughTheWholeChain) {
    Put("Models/Deep.gltf", FromText(NodeChain(15000)));
    const auto mesh = Store().Load<Mesh>("Models/Deep");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexCount(), 3);
    // 15000 steps of 1 add up exactly, since a float holds every whole number up to 16777216.
    EXPECT_EQ(mesh->vertices()[0], glm::vec3(-15000, 0, 0)) << "each level adds its step, mirrored";
}

TEST_F(GltfMeshes, FilesPastTheStatedLimitsAreErrorsNamingTheFileAndTheCount) {
    const std::string deepExtras = std::string(15000, '[') + std::string(15000, ']');
    // Inserted right behind the opening brace as the first member of the root object. The brackets
    // balance, so the text is valid JSON and only its depth is at fault.
    const std::string withExtras = Gltf().insert(1, R"("extras": )" + deepExtras + ", ");
    struct Case {
        const char* file;
        Bytes bytes;
        const char* fault;
    };
    // Each count lies just past its limit: 100001 nodes, and 2 nodes * 50001 primitives = 100002
    // placed parts, although that file lists only 50001. The same deep JSON is tried as text and
    // inside a binary file.
    const Case cases[] = {
        {"Models/ManyNodes.gltf", FromText(ManyParts(100001, 1)), "the file has 100001 nodes; at most 100000 are read"},
        {"Models/ManyParts.gltf", FromText(ManyParts(2, 50001)), "the scene places more than 100000 primitives"},
        {"Models/DeepJson.gltf", FromText(withExtras), "the JSON nests deeper than 64 levels"},
        {"Models/DeepBinary.glb", Glb(withExtras), "the JSON nests deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Put(c.file, c.bytes);
        // The store is asked without the extension, as in "Models/ManyNodes", while the error must
        // name the file with it.
        const std::string path = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
        try {
            Store().Load<Mesh>(path);
            ADD_FAILURE() << "no error";
        } catch (const ResourceError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.file), std::string::npos) << what;
            EXPECT_NE(what.find(c.fault), std::string::npos) << what;
        }
    }
}

TEST_F(GltfMeshes, ManyPartsWithinTheLimitsBecomeOneSubMeshEach) {
    Put("Models/Parts.gltf", FromText(ManyParts(3, 1000)));
    const auto mesh = Store().Load<Mesh>("Models/Parts");
    ASSERT_NE(mesh, nullptr);
    // 3 nodes * 1000 primitives make 3000 parts. Each gets its own 3 vertices, 9000 in all, even
    // though they come from the same accessor.
    EXPECT_EQ(mesh->subMeshCount(), 3000);
    EXPECT_EQ(mesh->vertexCount(), 9000);
    // Part 2999 starts at vertex 2999 * 3 = 8997, and its last two indices are swapped to keep the
    // front after mirroring.
    EXPECT_EQ(mesh->GetTriangles(2999), (std::vector<int>{8997, 8999, 8998})) << "the last part over its own vertices";
}

}  // namespace

/*
 * Turns the XML text of a material into a Material and registers the loader for such assets. Asset
 * files and FromText both go through Read and differ only in the source that errors name, so one
 * set of rules covers both. Read starts from the default white, untextured material and lets each
 * attribute replace one value.
 */
#include "engine/mesh/Material.h"

#include <stdexcept>

#include "engine/assets/FieldText.h"
#include "engine/assets/ResourceError.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/assets/XmlDocument.h"
#include "engine/mesh/Texture2D.h"

namespace engine {
namespace {

// Registered when the program starts, so the kind can be found by name before its first use.
[[maybe_unused]] const AssetKind& g_registered = Material::Kind();

std::shared_ptr<Material> Read(std::string_view text, XmlDocument::Source source) {
    const XmlDocument xml(text, std::move(source), "Material");
    const pugi::xml_node root = xml.root();
    if (root.first_child()) xml.Fail(root.first_child(), "a material holds no elements or text");
    auto material = std::make_shared<Material>();
    for (pugi::xml_attribute a : root.attributes()) {
        const std::string_view name = a.name();
        const int line = xml.LineOf(a, root);
        if (name == "color") {
            try {
                material->SetColor(FieldText::Read(FieldType::Color, FieldInfo{}, a.value()).as<Color>());
            } catch (const std::invalid_argument& e) {
                xml.Fail(line, std::string("color: ") + e.what());
            }
        } else if (name == "mainTexture") {
            // An empty mainTexture counts as none: the pointer stays null and the store is not
            // asked.
            if (*a.value() == '\0') continue;
            try {
                // The texture is loaded while the material is being read, so one that cannot be
                // loaded fails the material too, reported at the attribute's line.
                material->SetMainTexture(ResourcesStore::Instance().Load<Texture2D>(a.value()));
            } catch (const ResourceError& e) {
                xml.Fail(line, std::string("mainTexture: ") + e.what());
            }
        } else {
            xml.Fail(line, "unknown attribute \"" + std::string(name) + "\" (a material has color and mainTexture)");
        }
    }
    return material;
}

}  // namespace

Material::Material(const Material& other) : Asset(), m_color(other.m_color), m_mainTexture(other.m_mainTexture) {}

const AssetKind& Material::Kind() {
    // The static makes registration happen once, on the first call; later calls return the same
    // reference.
    static const AssetKind& kind = ResourcesStore::Instance().RegisterKind(AssetKind{
        "Material",
        {".mat"},
        [](const std::filesystem::path& file, std::vector<unsigned char> bytes, const std::string& resourcePath) {
            // The length comes from the vector, so the bytes need no closing zero.
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return Read(text, {file, resourcePath + ".mat"});
        },
    });
    return kind;
}

std::shared_ptr<Material> Material::FromText(std::string_view xml, std::string shownAs) {
    return Read(xml, {{}, std::move(shownAs)});
}

}  // namespace engine

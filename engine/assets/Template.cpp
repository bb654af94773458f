/*
 * Reads template documents into shareable assets and copies them into scenes. A file comes in
 * through the loader in Kind, a text through FromText, and both parse with the Template form of
 * DocumentReader. The free Instantiate functions reject a null template first and then forward to
 * the members, which leave the copying to the Document.
 */
#include "engine/assets/Template.h"

#include <stdexcept>

#include "engine/assets/DocumentReader.h"
#include "engine/assets/ResourcesStore.h"

namespace engine {

namespace {

// Registered when the program starts, so the kind can be found by name before its first use.
[[maybe_unused]] const AssetKind& g_registered = Template::Kind();

const Template& Require(const std::shared_ptr<const Template>& original) {
    if (!original) throw std::invalid_argument("Instantiate: the template is none");
    return *original;
}

}  // namespace

const AssetKind& Template::Kind() {
    // RegisterKind runs once, on the first call, and the reference stays valid because the store
    // keeps registered kinds for the life of the process.
    static const AssetKind& kind = ResourcesStore::Instance().RegisterKind(AssetKind{
        "Template",
        {".prefab"},
        [](const std::filesystem::path& file, std::vector<unsigned char> bytes, const std::string& resourcePath) {
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            Document document =
                DocumentReader::Read(text, {file, resourcePath + ".prefab"}, DocumentReader::Form::Template);
            return std::make_shared<Template>(std::move(document));
        },
    });
    return kind;
}

std::shared_ptr<Template> Template::FromText(std::string_view xml, std::string shownAs) {
    return std::make_shared<Template>(
        DocumentReader::Read(xml, {{}, std::move(shownAs)}, DocumentReader::Form::Template));
}

// The document gives back a list of the objects it made; the first one is taken as the copy's
// root.
GameObject* Template::Instantiate(Transform* parent) const { return m_document.Instantiate(parent).front(); }

GameObject* Template::Instantiate(const glm::vec3& worldPosition, const glm::quat& worldRotation,
                                  Transform* parent) const {
    // Passed by address, so it has to live until Instantiate returns.
    const Document::WorldPlacement world{worldPosition, worldRotation};
    return m_document.Instantiate(parent, &world).front();
}

GameObject* Instantiate(const std::shared_ptr<const Template>& original, Transform* parent) {
    return Require(original).Instantiate(parent);
}

GameObject* Instantiate(const std::shared_ptr<const Template>& original, const glm::vec3& worldPosition,
                        const glm::quat& worldRotation, Transform* parent) {
    return Require(original).Instantiate(worldPosition, worldRotation, parent);
}

}  // namespace engine

#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/Document.h"

namespace engine {

class GameObject;
class Transform;

// A tree of objects with their components and field values, read from a "<path>.prefab"
// document ("Template"), to be copied into scenes as often as needed.
class Template : public Asset {
public:
    explicit Template(Document document) : m_document(std::move(document)) {}

    static const AssetKind& Kind();
    // A template from document text; `shownAs` names it in messages ("UI/Panel.prefab").
    // Throws DocumentError when the document is faulty.
    static std::shared_ptr<Template> FromText(std::string_view xml, std::string shownAs);

    // Copies the template under `parent` (the root of the active scene when null), keeping the
    // placement the template gives its root as local placement. The copy's root keeps the
    // template root's name. Every field and reference of the copy is in place before the
    // first Awake; references within the template point into the copy.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    // The same, with the root placed at a world position and rotation.
    GameObject* Instantiate(const glm::vec3& worldPosition, const glm::quat& worldRotation,
                            Transform* parent = nullptr) const;

    const Document& document() const { return m_document; }

private:
    Document m_document;
};

// For callers holding a template that may be none (a failed load): a none template is the
// caller's error, std::invalid_argument("Instantiate: the template is none").
GameObject* Instantiate(const std::shared_ptr<const Template>& original, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<const Template>& original, const glm::vec3& worldPosition,
                        const glm::quat& worldRotation, Transform* parent = nullptr);

}  // namespace engine

#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/TypeRegistry.h"

namespace engine {

class GameObject;
class Transform;

// A template or scene document read once into what it takes to build it: objects in hierarchy
// order, their components, and field values already converted, with references to objects of
// the document kept as indices. Building from it parses nothing, so a template can be
// instantiated many times cheaply.
class Document {
public:
    struct ObjectEntry {
        std::string name;
        std::string id;  // as written, for messages; "" when the object has none
        std::string tag;
        bool hasTag = false;
        int layer = 0;
        bool active = true;
        int parent = -1;  // index of the parent object; -1 for a top object
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        std::uint32_t firstComponent = 0;
        std::uint32_t componentCount = 0;
    };
    struct ComponentEntry {
        const ComponentKind* kind = nullptr;
        bool enabled = true;
        std::uint32_t firstField = 0;
        std::uint32_t fieldCount = 0;
    };
    // A place in a field's value that names an object of the document.
    struct Reference {
        int element = -1;  // index in the field's list; -1 for the field itself
        std::uint32_t object = 0;
    };
    struct FieldEntry {
        std::uint32_t fieldIndex = 0;  // in the kind's fields
        FieldValue value;              // complete, but for the references still to bind
        std::uint32_t firstReference = 0;
        std::uint32_t referenceCount = 0;
        int line = 0;
    };

    // World placement for the top objects, in place of the placement the document gives them.
    struct WorldPlacement {
        glm::vec3 position;
        glm::quat rotation;
    };

    Document(std::filesystem::path file, std::string shownAs)
        : m_file(std::move(file)), m_shownAs(std::move(shownAs)) {}

    // Which components a copy gets, by their kind.
    using KindFilter = bool (*)(const ComponentKind&);

    // Makes the objects of the document under `parent` (at the root of the active scene when
    // null) and returns the top ones in order. All of it happens in one construction batch:
    // every field is set and every reference points at the new copies before the first Awake.
    // Fields are loaded, not edited, so OnValidate does not run. When a step fails, what was
    // made so far is destroyed before the error goes on.
    //
    // With `only`, components of the kinds it refuses are left out (never made), and a field
    // naming one of them reads as none: a copy to look at, under an inactive parent so that
    // nothing of it wakes.
    std::vector<GameObject*> Instantiate(Transform* parent, const WorldPlacement* world = nullptr,
                                         KindFilter only = nullptr) const;

    const std::string& shownAs() const { return m_shownAs; }
    const std::vector<ObjectEntry>& objects() const { return m_objects; }
    std::size_t topCount() const { return m_topCount; }

private:
    friend class DocumentReader;

    void Make(Transform* parent, const WorldPlacement* world, KindFilter only, std::vector<GameObject*>& objects,
              std::vector<Component*>& components, std::vector<GameObject*>& tops) const;
    // `partial`: components may have been left out, and references to them read as none.
    void Assign(Component& target, const ComponentEntry& entry, const std::vector<GameObject*>& objects, bool partial) const;
    void Set(Component& target, const ComponentKind& kind, const FieldInfo& info, const FieldEntry& field,
             const FieldValue& value) const;
    void Bind(FieldValue& slot, FieldType type, const ComponentKind& kind, const FieldInfo& info,
              const FieldEntry& field, const Reference& ref, const std::vector<GameObject*>& objects, bool partial) const;

    std::filesystem::path m_file;
    std::string m_shownAs;
    std::vector<ObjectEntry> m_objects;
    std::vector<ComponentEntry> m_components;
    std::vector<FieldEntry> m_fields;
    std::vector<Reference> m_references;
    std::size_t m_topCount = 0;
};

}  // namespace engine

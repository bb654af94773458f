/*
 * Turns the stored entries into live objects in two passes: Make creates objects and components,
 * then Assign binds references and hands each field value to its setter. The working vectors run
 * parallel to the document's own lists, so an index stored in an entry finds the new copy
 * directly. The document stays unchanged throughout, which lets it be instantiated again.
 */
#include "engine/assets/Document.h"

#include <exception>
#include <stdexcept>

#include "engine/assets/DocumentError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

std::vector<GameObject*> Document::Instantiate(Transform* parent, const WorldPlacement* world, KindFilter only) const {
    // Declared outside the try block so that the batch is still open while the catch block
    // destroys a failed copy.
    ConstructionBatch batch;
    std::vector<GameObject*> objects(m_objects.size(), nullptr);
    // An entry stays null when `only` refuses its kind; the second pass skips those.
    std::vector<Component*> components(m_components.size(), nullptr);
    // Filled by reference while Make runs, so the catch block also knows the tops of a copy that
    // failed halfway.
    std::vector<GameObject*> tops;
    tops.reserve(m_topCount);
    try {
        // Every object and component first, so references can name any of them, even later ones.
        Make(parent, world, only, objects, components, tops);
        for (std::size_t i = 0; i < m_components.size(); ++i)
            if (components[i]) Assign(*components[i], m_components[i], objects, only != nullptr);
    } catch (...) {
        // Nothing was woken yet, so the half-made copy goes without a lifecycle call.
        for (GameObject* top : tops) Object::DestroyImmediate(top);
        throw;
    }
    return tops;
}

void Document::Make(Transform* parent, const WorldPlacement* world, KindFilter only, std::vector<GameObject*>& objects,
                    std::vector<Component*>& components, std::vector<GameObject*>& tops) const {
    // Parents stand before their children in the list, so objects[entry.parent] is already made
    // when a child asks for it.
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const ObjectEntry& entry = m_objects[i];
        const bool top = entry.parent < 0;
        GameObject* go = GameObject::Create(entry.name, top ? parent : &objects[entry.parent]->transform());
        objects[i] = go;
        if (top) tops.push_back(go);
        if (entry.hasTag) go->SetTag(entry.tag);
        if (entry.layer != 0) go->SetLayer(entry.layer);
        Transform& t = go->transform();
        t.SetLocalScale(entry.scale);
        // A world placement replaces position and rotation of the top objects only; their scale,
        // and everything below them, still comes from the document.
        if (top && world) {
            t.SetPosition(world->position);
            t.SetRotation(world->rotation);
        } else {
            t.SetLocalPosition(entry.position);
            t.SetLocalRotation(entry.rotation);
        }
        if (!entry.active) go->SetActive(false);
        // The object's components are one slice of the shared list: first 3 and count 2 mean
        // entries 3 and 4.
        for (std::uint32_t k = entry.firstComponent; k < entry.firstComponent + entry.componentCount; ++k) {
            const ComponentEntry& c = m_components[k];
            if (only && !only(*c.kind)) continue;
            Component* made = go->AddComponent(c.kind->create());
            if (!c.enabled) made->SetEnabled(false);
            components[k] = made;
        }
    }
}

void Document::Assign(Component& target, const ComponentEntry& entry, const std::vector<GameObject*>& objects,
                      bool partial) const {
    const ComponentKind& kind = *entry.kind;
    for (std::uint32_t i = entry.firstField; i < entry.firstField + entry.fieldCount; ++i) {
        const FieldEntry& field = m_fields[i];
        // Kinds are registered before documents are read; one registered again since has other fields.
        if (field.fieldIndex >= kind.fields.size())
            throw std::logic_error("kind " + kind.name + " was registered again after " + m_shownAs + " was read");
        const FieldInfo& info = kind.fields[field.fieldIndex];
        // Without references the stored value is complete and goes to the setter uncopied.
        if (field.referenceCount == 0) {
            Set(target, kind, info, field, field.value);
            continue;
        }
        // Binding writes pointers into the value, so it works on a copy; the stored one keeps its
        // nulls for the next instantiation.
        FieldValue value = field.value;
        for (std::uint32_t r = field.firstReference; r < field.firstReference + field.referenceCount; ++r) {
            const Reference& ref = m_references[r];
            // A list written as "#a", "", "#b" has references for elements 0 and 2, and element 1
            // keeps its null.
            if (ref.element < 0) {
                Bind(value, info.type, kind, info, field, ref, objects, partial);
            } else {
                auto& list = std::get<FieldList>(value.v);
                Bind(list[static_cast<std::size_t>(ref.element)], info.elementType, kind, info, field, ref, objects, partial);
            }
        }
        Set(target, kind, info, field, value);
    }
}

void Document::Set(Component& target, const ComponentKind& kind, const FieldInfo& info, const FieldEntry& field,
                   const FieldValue& value) const {
    try {
        info.set(target, value);
    } catch (const DocumentError&) {
        // This error already carries a document and a line; the handler below would put a second
        // position in front of it.
        throw;
    } catch (const std::exception& e) {
        // A setter that refuses the value is refusing what the document wrote.
        throw DocumentError(m_file, m_shownAs, field.line,
                            "field \"" + info.name + "\" of kind " + kind.name + ": " + e.what());
    }
}

void Document::Bind(FieldValue& slot, FieldType type, const ComponentKind& kind, const FieldInfo& info,
                    const FieldEntry& field, const Reference& ref, const std::vector<GameObject*>& objects,
                    bool partial) const {
    // Not null even in a partial copy, because the filter leaves out components but no objects.
    GameObject* go = objects[ref.object];
    switch (type) {
        case FieldType::ObjectRef:
            slot = go;
            return;
        case FieldType::Call:
            // Method and argument were stored when the document was read; the target alone is
            // missing.
            std::get<PersistentCall>(slot.v).target = go;
            return;
        case FieldType::ComponentRef:
            if (Component* c = info.findComponent(*go)) {
                slot = c;
                return;
            }
            // The component may have been left out by the filter, so its absence proves no mistake
            // in the document.
            if (partial) {
                slot = static_cast<Component*>(nullptr);
                return;
            }
            // Which class the field wants is known only to its lookup, so this shows only now.
            throw DocumentError(m_file, m_shownAs, field.line,
                                "field \"" + info.name + "\" of kind " + kind.name + ": object \"#" +
                                    m_objects[ref.object].id + "\" has no component of the class the field holds");
        // The reader records references for the three types above only, so coming here means the
        // field table no longer matches what was read.
        default:
            throw std::logic_error("a document reference in a field of type that holds none");
    }
}

}  // namespace engine

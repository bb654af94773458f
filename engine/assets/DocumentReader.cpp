/*
 * Parses a template or scene text into a Document of flat lists: objects, components, fields and
 * references, where each entry names its share of the next list by a first index and a count. The
 * constructor does all the work in two passes over the same tree. The first gives every object an
 * index and files the ids; the second reads objects, their components and their field values,
 * turning "#id" into those indices. Both passes must visit objects in the same order, or
 * references would point at the wrong ones. Errors go through Fail, after which the code counts on
 * not being resumed.
 */
#include "engine/assets/DocumentReader.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/FieldText.h"
#include "engine/assets/ResourceError.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Quaternion.h"

namespace engine {

namespace {

// Hand-written documents nest a few levels; far deeper is a broken or hostile file. The reader
// keeps its own list of what is left to read, but the objects built from a document are walked
// by their depth, so the depth stays bounded.
constexpr int kMaxDepth = 256;

bool Is(pugi::xml_node node, std::string_view name) { return node.type() == pugi::node_element && name == node.name(); }

std::string Element(pugi::xml_node node) { return "<" + std::string(node.name()) + ">"; }

// Puts the <Object> children of `parent` on `pending` so that they come off it in their order,
// each with `tag`.
template <class Tag>
void PushObjects(std::vector<std::pair<pugi::xml_node, Tag>>& pending, pugi::xml_node parent, Tag tag) {
    const std::size_t first = pending.size();
    for (pugi::xml_node n : parent.children("Object")) pending.emplace_back(n, tag);
    // Only the newly added tail is turned round, so entries already waiting keep their place.
    // Children A, B, C are stored as C, B, A, and taking from the back gives A first.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
}

// A <Call> names its target by object and not by component kind, so while reading it can only be
// checked that some registered kind has the method, not that the target has it.
bool HasMethodAnywhere(std::string_view method) {
    for (const ComponentKind* kind : TypeRegistry::Instance().Kinds())
        if (kind->FindMethod(method)) return true;
    return false;
}

}  // namespace

// The constructor reads the whole document, so the reader is finished once it exists and its
// result can be moved out.
Document DocumentReader::Read(std::string_view text, XmlDocument::Source source, Form form) {
    DocumentReader reader(text, std::move(source), form);
    return std::move(reader.m_doc);
}

DocumentReader::DocumentReader(std::string_view text, XmlDocument::Source source, Form form)
    : m_xml(text, source, form == Form::Template ? "Template" : "Scene"), m_doc(source.file, source.shownAs) {
    const pugi::xml_node root = m_xml.root();
    if (pugi::xml_attribute a = root.first_attribute())
        m_xml.Fail(m_xml.LineOf(a, root), "unknown attribute \"" + std::string(a.name()) + "\" of " + Element(root));
    m_xml.RejectText(root);
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        if (!Is(n, "Object")) m_xml.Fail(n, "unknown element " + Element(n) + " in " + Element(root));
    }
    // Ids first: a reference may name an object further down the document.
    CollectIds(root);
    for (pugi::xml_node n : root.children("Object")) {
        // The count covers the top objects already read, so a template fails at its second one
        // before anything of it is read. A scene may hold any number, including none.
        if (form == Form::Template && m_doc.m_topCount == 1)
            m_xml.Fail(n, "a template holds exactly one top <Object>; this is a second one");
        ReadObject(n);
        ++m_doc.m_topCount;
    }
    if (m_doc.m_topCount == 0 && form == Form::Template)
        m_xml.Fail(root, "a template holds exactly one top <Object>; this one holds none");
}

// Numbers the objects in hierarchy order, the order ReadObject adds them in.
void DocumentReader::CollectIds(pugi::xml_node root) {
    std::vector<std::pair<pugi::xml_node, int>> pending;  // an object and how deep it lies (1: top)
    PushObjects(pending, root, 1);
    while (!pending.empty()) {
        const auto [n, depth] = pending.back();
        pending.pop_back();
        // Objects without an id are counted too, because the number must equal the object's later
        // position in m_objects. For a top object A with children B and C, where B holds E,
        // followed by a top object D, both passes give A 0, B 1, E 2, C 3 and D 4.
        const std::uint32_t index = m_idCounter++;
        if (pugi::xml_attribute id = n.attribute("id")) {
            const std::string_view name = id.value();
            // A '#' or white space in an id is refused, and so is an empty id, which means a lone
            // "#" can never match an object.
            if (name.empty() || name.find_first_of("# \t\r\n") != std::string_view::npos)
                m_xml.Fail(m_xml.LineOf(id, n), "id \"" + std::string(name) + "\" is not a plain name");
            // The insertion does nothing when the id is already there, and that result is what
            // reveals the duplicate.
            if (!m_ids.emplace(name, index).second)
                m_xml.Fail(m_xml.LineOf(id, n), "duplicate id \"" + std::string(name) + "\"");
        }
        // Top objects have depth 1, so level 256 is accepted and level 257 fails. As this pass
        // comes first, ReadObject needs no depth check of its own.
        if (depth > kMaxDepth) m_xml.Fail(n, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        PushObjects(pending, n, depth + 1);
    }
}

// A top object and everything under it, parents before children: an object's components lie
// together in the document's list, and its children come after them.
void DocumentReader::ReadObject(pugi::xml_node top) {
    std::vector<std::pair<pugi::xml_node, int>> pending{{top, -1}};  // an object and its parent's index
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        m_xml.RejectText(node);
        const auto index = static_cast<int>(m_doc.m_objects.size());
        Document::ObjectEntry entry;
        entry.parent = parent;
        ReadObjectAttributes(node, entry);
        // Taken before any component of this object is read; the count further down is the growth
        // since then. If the list held 5 components here and 8 after the loop, the object owns 3,
        // starting at index 5.
        entry.firstComponent = static_cast<std::uint32_t>(m_doc.m_components.size());
        m_doc.m_objects.push_back(std::move(entry));
        for (pugi::xml_node n : node.children()) {
            if (n.type() == pugi::node_element && !Is(n, "Object")) ReadComponent(n);
        }
        // The entry was moved into the list, so it is reached again by its index to receive the
        // count.
        m_doc.m_objects[static_cast<std::size_t>(index)].componentCount =
            static_cast<std::uint32_t>(m_doc.m_components.size()) -
            m_doc.m_objects[static_cast<std::size_t>(index)].firstComponent;
        // Children are queued only after the object's own components are read, and they carry this
        // object's index as their parent.
        PushObjects(pending, node, index);
    }
}

void DocumentReader::ReadObjectAttributes(pugi::xml_node node, Document::ObjectEntry& entry) {
    // The name an object keeps when the document gives none; the other defaults come from
    // ObjectEntry itself.
    entry.name = "GameObject";
    bool hasRotation = false;
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string_view name = a.name();
        const std::string_view value = a.value();
        const int line = m_xml.LineOf(a, node);
        auto floats = [&](float* out, int count, const char* form) {
            if (!FieldText::ReadFloats(value, out, count))
                m_xml.Fail(line, std::string(name) + ": \"" + std::string(value) + "\" is not " + form);
        };
        if (name == "name") {
            entry.name = value;
        } else if (name == "id") {
            entry.id = value;
        } else if (name == "tag") {
            entry.tag = value;
            entry.hasTag = true;
        } else if (name == "layer") {
            // A negative result marks text that is neither a layer number nor a known layer name.
            entry.layer = LayerMask::Parse(value);
            if (entry.layer < 0)
                m_xml.Fail(line, "layer: \"" + std::string(value) + "\" is neither a number 0 to 31 nor a layer name");
        } else if (name == "active") {
            if (value != "true" && value != "false")
                m_xml.Fail(line, "active: \"" + std::string(value) + "\" is not true or false");
            entry.active = value == "true";
        } else if (name == "position" || name == "scale") {
            float v[3];
            floats(v, 3, "three numbers \"x y z\"");
            (name == "position" ? entry.position : entry.scale) = glm::vec3(v[0], v[1], v[2]);
        } else if (name == "rotation" || name == "euler") {
            // Both attributes write the same rotation, so one flag serves both and the clash is
            // found in whichever order they are written.
            if (hasRotation) m_xml.Fail(line, "rotation and euler both given; write one of them");
            hasRotation = true;
            if (name == "euler") {
                float degrees[3];
                floats(degrees, 3, "three angles in degrees \"x y z\"");
                entry.rotation = Quaternion::Euler(glm::vec3(degrees[0], degrees[1], degrees[2]));
                // The angles are already converted, so the quaternion reading below is skipped.
                continue;
            }
            float q[4];
            floats(q, 4, "a quaternion \"x y z w\"");
            // The document writes x y z w, while the glm constructor takes w first: "0 0 0 1" puts
            // q[3] = 1 into w, which is no rotation.
            const glm::quat rotation(q[3], q[0], q[1], q[2]);
            // A length near zero leaves no direction to recover. Any other length is accepted and
            // scaled to 1, so "0 0 0 2" reads the same as "0 0 0 1".
            if (glm::length(rotation) < 1e-6f) m_xml.Fail(line, "rotation: a quaternion of length 0 is no rotation");
            entry.rotation = glm::normalize(rotation);
        } else {
            m_xml.Fail(line, "unknown attribute \"" + std::string(name) + "\" of <Object>");
        }
    }
}

void DocumentReader::ReadComponent(pugi::xml_node node) {
    const ComponentKind* kind = TypeRegistry::Instance().Find(std::string_view(node.name()));
    if (!kind) m_xml.Fail(node, "unknown component kind \"" + std::string(node.name()) + "\"");
    if (!kind->create)
        m_xml.Fail(node, "kind " + kind->name + " cannot be made by a document (no default constructor)");
    m_xml.RejectText(node);

    Document::ComponentEntry entry;
    entry.kind = kind;
    entry.firstField = static_cast<std::uint32_t>(m_doc.m_fields.size());
    // One flag for each registered field, shared by attributes and child elements, so that a field
    // gets at most one entry in the document.
    std::vector<bool> seen(kind->fields.size(), false);
    auto mark = [&](const FieldInfo& info, int line) {
        // The field's index is its distance from the start of the kind's list, so `info` must
        // refer to the element in that list and not to a copy. AddField relies on the same.
        const auto i = static_cast<std::size_t>(&info - kind->fields.data());
        if (seen[i]) m_xml.Fail(line, Where(*kind, info) + " is set twice");
        seen[i] = true;
    };

    for (pugi::xml_attribute a : node.attributes()) {
        const FieldInfo* info = kind->FindField(a.name());
        // Registered fields are looked up first: a kind with a field of its own called "enabled"
        // receives the value there, and the component's switch is then left on.
        if (!info && std::string_view(a.name()) == "enabled") {
            const std::string_view v = a.value();
            if (v != "true" && v != "false")
                m_xml.Fail(m_xml.LineOf(a, node), "enabled: \"" + std::string(v) + "\" is not true or false");
            entry.enabled = v == "true";
            continue;
        }
        if (!info)
            m_xml.Fail(m_xml.LineOf(a, node), "unknown field \"" + std::string(a.name()) + "\" of kind " + kind->name);
        mark(*info, m_xml.LineOf(a, node));
        ReadFieldAttribute(a, node, *kind, *info);
    }
    for (pugi::xml_node n : node.children()) {
        if (n.type() != pugi::node_element) continue;
        const FieldInfo* info = kind->FindField(n.name());
        if (!info) m_xml.Fail(n, "unknown field \"" + std::string(n.name()) + "\" of kind " + kind->name);
        mark(*info, m_xml.LineOf(n));
        ReadFieldElement(n, *kind, *info);
    }
    // Counts the fields added by both loops, attributes first and child elements after them.
    entry.fieldCount = static_cast<std::uint32_t>(m_doc.m_fields.size()) - entry.firstField;
    m_doc.m_components.push_back(entry);
}

void DocumentReader::ReadFieldAttribute(pugi::xml_attribute attr, pugi::xml_node node, const ComponentKind& kind,
                                        const FieldInfo& info) {
    const int line = m_xml.LineOf(attr, node);
    if (info.type == FieldType::List || info.type == FieldType::Call)
        m_xml.Fail(line, Where(kind, info) + " is a " + FieldText::TypeName(info.type) +
                             ": write it as a child element <" + info.name + ">");
    // Remembered before the value is read, because reading it may add references. AddField takes
    // the growth as this field's share: 4 before and 5 after means one reference, at index 4.
    const std::size_t firstReference = m_doc.m_references.size();
    FieldValue value = ReadValue(info.type, kind, info, attr.value(), -1, line);
    AddField(kind, info, std::move(value), firstReference, line);
}

void DocumentReader::ReadFieldElement(pugi::xml_node node, const ComponentKind& kind, const FieldInfo& info) {
    const int line = m_xml.LineOf(node);
    if (info.type != FieldType::List && info.type != FieldType::Call)
        m_xml.Fail(line, Where(kind, info) + " is a " + FieldText::TypeName(info.type) + ": write it as an attribute");
    if (pugi::xml_attribute a = node.first_attribute())
        m_xml.Fail(m_xml.LineOf(a, node), "unknown attribute \"" + std::string(a.name()) + "\" of " + Element(node));
    m_xml.RejectText(node);
    const std::size_t firstReference = m_doc.m_references.size();

    if (info.type == FieldType::Call) {
        // Starts as an empty call, so an element without a <Call> still records the field, set to
        // a call with no method.
        FieldValue value = PersistentCall{};
        int calls = 0;
        for (pugi::xml_node n : node.children()) {
            if (!Is(n, "Call"))
                m_xml.Fail(n, "unknown element " + Element(n) + " in " + Element(node) + "; expected <Call>");
            if (++calls > 1) m_xml.Fail(n, Where(kind, info) + " holds one <Call>");
            value = ReadCall(n, kind, info, -1);
        }
        AddField(kind, info, std::move(value), firstReference, line);
        return;
    }

    if (info.elementType == FieldType::List) m_xml.Fail(line, Where(kind, info) + ": lists of lists cannot be written");
    const char* itemName = info.elementType == FieldType::Call ? "Call" : "Item";
    FieldList list;
    for (pugi::xml_node n : node.children()) {
        if (!Is(n, itemName))
            m_xml.Fail(n, "unknown element " + Element(n) + " in " + Element(node) + "; expected <" + itemName + ">");
        // The size before the addition is the index the new item will have, and its reference is
        // filed under it: the third item gets element 2.
        const int element = static_cast<int>(list.size());
        if (info.elementType == FieldType::Call) {
            list.push_back(ReadCall(n, kind, info, element));
            continue;
        }
        m_xml.RejectText(n);
        pugi::xml_attribute value;
        for (pugi::xml_attribute a : n.attributes()) {
            if (std::string_view(a.name()) != "value")
                m_xml.Fail(m_xml.LineOf(a, n), "unknown attribute \"" + std::string(a.name()) + "\" of <Item>");
            value = a;
        }
        // Tests whether the attribute is present, not whether it has text: value="" passes, and in
        // a list of references it gives an item that points at nothing.
        if (!value) m_xml.Fail(n, "<Item> needs a \"value\"");
        list.push_back(ReadValue(info.elementType, kind, info, value.value(), element, m_xml.LineOf(value, n)));
    }
    // An element without items still records the field, with an empty list as its value.
    AddField(kind, info, std::move(list), firstReference, line);
}

// To be called right after the field's value is read and before the next field's, since every
// reference added from `firstReference` onwards is counted as belonging to this field.
void DocumentReader::AddField(const ComponentKind& kind, const FieldInfo& info, FieldValue value,
                              std::size_t firstReference, int line) {
    Document::FieldEntry field;
    field.fieldIndex = static_cast<std::uint32_t>(&info - kind.fields.data());
    field.value = std::move(value);
    field.firstReference = static_cast<std::uint32_t>(firstReference);
    field.referenceCount = static_cast<std::uint32_t>(m_doc.m_references.size() - firstReference);
    field.line = line;
    m_doc.m_fields.push_back(std::move(field));
}

// Converts one piece of text, either a whole field (`element` is -1) or one item of a list.
// References come back as null pointers of the right type, and their targets go into the reference
// list, to be bound once the objects have been made.
FieldValue DocumentReader::ReadValue(FieldType type, const ComponentKind& kind, const FieldInfo& info,
                                     std::string_view text, int element, int line) {
    switch (type) {
        case FieldType::ObjectRef:
            AddReference(text, element, line);
            return static_cast<GameObject*>(nullptr);
        case FieldType::ComponentRef:
            AddReference(text, element, line);
            return static_cast<engine::Component*>(nullptr);
        case FieldType::AssetRef: {
            // An empty path means no asset and is settled before the loader is needed.
            if (text.empty()) return std::shared_ptr<Asset>();
            if (!info.loadAsset) m_xml.Fail(line, Where(kind, info) + " has no asset loader");
            // Only a ResourceError is turned into a report and an empty value, after which reading
            // goes on; other exceptions leave the reader.
            try {
                return info.loadAsset(text);
            } catch (const ResourceError& e) {
                // One unreadable file costs this field only, as a missing one would.
                m_xml.Report(line, Where(kind, info) + ": " + e.what());
                return std::shared_ptr<Asset>();
            }
        }
        case FieldType::Call:
        case FieldType::List:
            m_xml.Fail(line, Where(kind, info) + " cannot be written as text");
        default:
            try {
                return FieldText::Read(type, info, text);
            } catch (const std::invalid_argument& e) {
                // The parser of plain values knows neither the line nor the field, so both are
                // added to its message here.
                m_xml.Fail(line, Where(kind, info) + ": " + e.what());
            }
    }
}

// Fills in the method and argument. The target is not stored in the returned call but filed as a
// reference under `element`, like that of an object field.
FieldValue DocumentReader::ReadCall(pugi::xml_node node, const ComponentKind& kind, const FieldInfo& info,
                                    int element) {
    m_xml.RejectText(node);
    PersistentCall call;
    pugi::xml_attribute target;
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string_view name = a.name();
        if (name == "target") {
            target = a;
        } else if (name == "method") {
            call.method = a.value();
        } else if (name == "arg") {
            // Kept apart from the text so that arg="" counts as an argument given, unlike no arg
            // at all.
            call.hasArgument = true;
            call.argument = a.value();
        } else {
            m_xml.Fail(m_xml.LineOf(a, node), "unknown attribute \"" + std::string(name) + "\" of <Call>");
        }
    }
    // An empty target has to be refused here, because AddReference takes empty text as "none" and
    // would leave the call without a target and without an error.
    if (!target || std::string_view(target.value()).empty())
        m_xml.Fail(node, Where(kind, info) + ": <Call> needs a target \"#id\"");
    if (call.method.empty()) m_xml.Fail(node, Where(kind, info) + ": <Call> needs a \"method\"");
    if (!HasMethodAnywhere(call.method))
        m_xml.Fail(node, Where(kind, info) + ": no registered kind has a method \"" + call.method + "\"");
    AddReference(target.value(), element, m_xml.LineOf(target, node));
    return call;
}

void DocumentReader::AddReference(std::string_view text, int element, int line) {
    // Nothing is filed for empty text, so the null pointer already in the value stays.
    if (text.empty()) return;
    if (!text.starts_with('#'))
        m_xml.Fail(line, "\"" + std::string(text) + "\" is not a reference \"#id\" (or \"\" for none)");
    // The '#' is cut off before the search, so "#door" looks for "door". The ids were all gathered
    // beforehand, which lets a reference name an object further down.
    const auto it = m_ids.find(text.substr(1));
    if (it == m_ids.end()) m_xml.Fail(line, "\"" + std::string(text) + "\" names no object of the document");
    m_doc.m_references.push_back({element, it->second});
}

std::string DocumentReader::Where(const ComponentKind& kind, const FieldInfo& info) const {
    return "field \"" + info.name + "\" of kind " + kind.name;
}

}  // namespace engine

#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/assets/Document.h"
#include "engine/assets/XmlDocument.h"

namespace engine {

// Reads a template or scene document (docs/documents.md) into a Document, checking everything
// it can before anything is built: elements, kinds, fields, values, ids and method names. Any
// fault raises DocumentError naming the document, the line and what is wrong. An asset that
// cannot be read is no fault of the document: its field gets none and the problem is reported
// (XmlDocument::Report).
class DocumentReader {
public:
    enum class Form { Template, Scene };

    static Document Read(std::string_view text, XmlDocument::Source source, Form form);

private:
    DocumentReader(std::string_view text, XmlDocument::Source source, Form form);

    void CollectIds(pugi::xml_node root);
    void ReadObject(pugi::xml_node top);
    void ReadObjectAttributes(pugi::xml_node node, Document::ObjectEntry& entry);
    void ReadComponent(pugi::xml_node node);
    void ReadFieldAttribute(pugi::xml_attribute attr, pugi::xml_node node, const ComponentKind& kind,
                            const FieldInfo& info);
    void ReadFieldElement(pugi::xml_node node, const ComponentKind& kind, const FieldInfo& info);
    void AddField(const ComponentKind& kind, const FieldInfo& info, FieldValue value, std::size_t firstReference,
                  int line);
    FieldValue ReadValue(FieldType type, const ComponentKind& kind, const FieldInfo& info, std::string_view text,
                         int element, int line);
    FieldValue ReadCall(pugi::xml_node node, const ComponentKind& kind, const FieldInfo& info, int element);
    // Notes the object a "#id" names as a reference of the field being read; "" is none.
    void AddReference(std::string_view text, int element, int line);
    std::string Where(const ComponentKind& kind, const FieldInfo& info) const;

    XmlDocument m_xml;
    Document m_doc;
    std::map<std::string, std::uint32_t, std::less<>> m_ids;
    std::uint32_t m_idCounter = 0;
};

}  // namespace engine

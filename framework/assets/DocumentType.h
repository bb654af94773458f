#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "framework/assets/XmlSerializer.h"

namespace Vesk::Basic {

// A document object whose class only its DocumentType knows.
using AnyDocument = std::unique_ptr<void, void (*)(void*)>;

// A document class seen without its type, so that the loaders' operations can be virtual
// (templates cannot be): how to read a T from text and write one to text.
struct DocumentType {
    AnyDocument (*read)(std::string_view text, std::string source);
    std::string (*write)(const void* obj);

    template <DocumentClass T>
    static const DocumentType& Of() {
        static const DocumentType type{
            [](std::string_view text, std::string source) {
                return AnyDocument(XmlSerializer::Read<T>(text, std::move(source)).release(),
                                   [](void* p) { delete static_cast<T*>(p); });
            },
            [](const void* obj) { return XmlSerializer::Write(*static_cast<const T*>(obj)); },
        };
        return type;
    }

    // Only for a document made by Of<T>().read, or None().
    template <DocumentClass T>
    static std::unique_ptr<T> Take(AnyDocument document) {
        return std::unique_ptr<T>(static_cast<T*>(document.release()));
    }

    static AnyDocument None() {
        return AnyDocument(nullptr, [](void*) {});
    }
};

}  // namespace Vesk::Basic

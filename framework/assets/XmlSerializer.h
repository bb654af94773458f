#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "framework/assets/DocumentMap.h"
#include "framework/assets/XmlDocumentError.h"
#include "framework/assets/XmlReadContext.h"
#include "framework/assets/XmlWriteContext.h"

namespace Vesk::Basic {

// Turns documents into objects of described classes (see DocumentMap) and back: the one reader
// and the one writer of every document class.
class XmlSerializer {
public:
    // A new object of class T (or of the derived class the root's xsi:type names); none for a
    // root marked xsi:nil. `source` says in messages where the text came from. Anything that
    // cannot be read raises XmlDocumentError, and no part-read object is handed out.
    template <DocumentClass T>
    static std::unique_ptr<T> Read(std::string_view text, std::string source = {}) {
        XmlReadContext ctx(text, DocumentMap<T>::Get().name(), std::move(source));
        return Read<T>(ctx);
    }
    // The same from a context made by the caller for T's root name, for a reader that also
    // wants to look at the elements themselves (where they stand) as they are read.
    template <DocumentClass T>
    static std::unique_ptr<T> Read(XmlReadContext& ctx) {
        std::unique_ptr<T> read;
        {
            XmlReadContext::Element scope(ctx, ctx.root());
            if (!scope.nil()) read = DocumentMap<T>::Get().ReadNew(scope, ctx);
        }
        ctx.Finish();
        return read;
    }

    // The document of `obj`: the declaration, then the root element named after T with the xsi
    // and xsd namespaces declared. A string XML cannot carry, or an item of a class not listed
    // as derived, raises XmlDocumentError.
    template <DocumentClass T>
    static std::string Write(const T& obj) {
        const DocumentMap<T>& map = DocumentMap<T>::Get();
        XmlWriteContext ctx(map.name());
        ctx.Declaration();
        ctx.Open(map.name());
        ctx.Attribute("xmlns:xsi", kSchemaInstanceNamespace);
        ctx.Attribute("xmlns:xsd", kSchemaNamespace);
        map.WriteItem(obj, ctx);
        ctx.Close();
        return ctx.Take();
    }

    static constexpr std::string_view kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
    static constexpr std::string_view kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
};

}  // namespace Vesk::Basic

#pragma once
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/assets/XmlReadContext.h"
#include "framework/assets/XmlValue.h"
#include "framework/assets/XmlWriteContext.h"

namespace Vesk::Basic {

// How a document class maps onto XML. A class lists its members once, in a static Describe,
// and XmlSerializer reads and writes every class so described:
//
//   struct ButtonNode {
//       std::optional<std::string> BtnText;   // absent attribute: none
//       bool ExistIndex2Random = false;
//       int ToIndex2Random = 0;
//       static void Describe(DocumentMap<ButtonNode>& m) {
//           m.Name("ButtonNode");
//           m.Attribute("BtnText", &ButtonNode::BtnText);
//           m.Attribute("ExistIndex2Random", &ButtonNode::ExistIndex2Random);
//           m.Attribute("ToIndex1Random", &ButtonNode::ToIndex2Random);  // the XML name is free
//       }
//   };
//
//   struct SceneNode {                        // a base class: polymorphic
//       virtual ~SceneNode() = default;
//       int Index = 0;
//       static void Describe(DocumentMap<SceneNode>& m);  // defined below the derived classes
//   };
//   struct SceneCharacterNode : SceneNode {
//       std::vector<ButtonNode> ButtonNodes;
//       static void Describe(DocumentMap<SceneCharacterNode>& m) {
//           m.Name("SceneCharacterNode");
//           m.Base<SceneNode>();                // the base's members come first
//           m.ElementList("ButtonNodes", &SceneCharacterNode::ButtonNodes);
//       }
//   };
//   inline void SceneNode::Describe(DocumentMap<SceneNode>& m) {
//       m.Name("SceneNode");
//       m.Attribute("Index", &SceneNode::Index);
//       m.Derived<SceneCharacterNode>();      // such items carry xsi:type="SceneCharacterNode"
//   }
//
//   struct SceneNodeFile {
//       std::vector<std::unique_ptr<SceneNode>> SceneNodeList;
//       static void Describe(DocumentMap<SceneNodeFile>& m) {
//           m.Name("SceneNodeFile");              // the root element's name
//           m.ElementList("SceneNodeList", &SceneNodeFile::SceneNodeList);
//       }
//   };
//
// Marks (call them in the order the members are declared; attributes are written first anyway):
// - Name(n): the class's XML name: the root element of its documents, the item name in wrapped
//   lists, the xsi:type value of derived items. Required.
// - Attribute(n, &C::m): the attribute n of the element. Scalars only.
// - Element(n, &C::m): one child element n: a scalar's text, or a nested class's element.
// - ElementList(n, &C::list): every item one child element n directly under the parent.
// - WrappedList(n, &C::list): one child element n (a member without marking is named after
//   itself) holding one element per item, named after the item's class ("int", "string",
//   "boolean", "float" for scalars).
// - Base<B>(): takes in the members of the base class B (described itself), ahead of its own.
// - Derived<D>(): D (a class derived from this one, described itself) may stand where this class
//   is declared; D's items carry xsi:type="D". Derived classes of D are listed in D's Describe.
//   Derived names a complete class, so a base defines its Describe below its derived classes.
//
// Member types: the scalars of XmlValue (std::string, bool, int, long long, float, double);
// std::optional of a scalar or class (none when absent, and left out when written); a described
// class by value; std::unique_ptr of a described class, which alone holds derived objects (a
// none item of a list is written and read as xsi:nil="true"); std::vector of any of these except
// std::optional, and for WrappedList also std::optional of such a vector (none when the wrapper
// is absent, an empty list when it is there without items).
//
// Reading: a member whose attribute or element is absent keeps the value the constructor gave
// it; attributes and elements that match no member are ignored; of a single member's element
// the first counts; a list read from the document replaces the constructor's items.
template <class T>
class DocumentMap;

template <class V>
concept XmlScalar = requires {
    XmlValue<V>::kTypeName;
    XmlValue<V>::kExpected;
};

template <class V>
concept DocumentClass = requires(DocumentMap<V>& m) { V::Describe(m); };

namespace xml_detail {

template <class V>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};

template <class V>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {};

// How one member value reads from and writes to its attribute or element. Every kind has
// ReadElement, WriteElement and WriteItem (an item of a list, where a none item still needs its
// element); scalars also have the attribute pair.
template <class V>
struct Codec;

template <XmlScalar V>
struct Codec<V> {
    static constexpr bool kAttribute = true;
    static std::string_view ItemName() { return XmlValue<V>::kTypeName; }

    static void ReadAttribute(V& out, const XmlAttributeView& a, engine::XmlNode owner, XmlReadContext& ctx) {
        if (!XmlValue<V>::Parse(a.value, out)) ctx.BadAttribute(a, owner, XmlValue<V>::kExpected);
    }
    static void WriteAttribute(const V& value, std::string_view name, XmlWriteContext& ctx) {
        if constexpr (std::is_same_v<V, std::string>) {
            ctx.CheckText(value, name);
            ctx.Attribute(name, value);
        } else {
            std::string text;
            XmlValue<V>::Format(value, text);
            ctx.Attribute(name, text);
        }
    }
    static void ReadElement(V& out, engine::XmlNode element, XmlReadContext& ctx) {
        const std::string_view text = element.text();
        if (!XmlValue<V>::Parse(text, out)) ctx.BadText(element, text, XmlValue<V>::kExpected);
    }
    static void WriteElement(const V& value, std::string_view name, XmlWriteContext& ctx) {
        ctx.Open(name);
        if constexpr (std::is_same_v<V, std::string>) {
            ctx.CheckText(value, name);
            ctx.Text(value);
        } else {
            std::string text;
            XmlValue<V>::Format(value, text);
            ctx.Text(text);
        }
        ctx.Close();
    }
    static void WriteItem(const V& value, std::string_view name, XmlWriteContext& ctx) {
        WriteElement(value, name, ctx);
    }
};

template <DocumentClass C>
struct Codec<C> {
    static constexpr bool kAttribute = false;
    static std::string_view ItemName() { return DocumentMap<C>::Get().name(); }

    static void ReadElement(C& out, engine::XmlNode element, XmlReadContext& ctx) {
        const DocumentMap<C>& map = DocumentMap<C>::Get();
        XmlReadContext::Element scope(ctx, element);
        // Held by value, so only the class itself fits.
        if (scope.type() && map.name() != *scope.type()) ctx.UnknownType(element, scope.type(), map.name());
        map.ReadMembers(out, scope, ctx);
    }
    static void WriteElement(const C& value, std::string_view name, XmlWriteContext& ctx) {
        ctx.Open(name);
        DocumentMap<C>::Get().WriteMembers(value, ctx);
        ctx.Close();
    }
    static void WriteItem(const C& value, std::string_view name, XmlWriteContext& ctx) {
        WriteElement(value, name, ctx);
    }
};

template <DocumentClass C>
struct Codec<std::unique_ptr<C>> {
    static constexpr bool kAttribute = false;
    static std::string_view ItemName() { return DocumentMap<C>::Get().name(); }

    static void ReadElement(std::unique_ptr<C>& out, engine::XmlNode element, XmlReadContext& ctx) {
        XmlReadContext::Element scope(ctx, element);
        if (scope.nil()) {
            out.reset();
            return;
        }
        out = DocumentMap<C>::Get().ReadNew(scope, ctx);
    }
    // A single member that is none is left out, as other platforms do.
    static void WriteElement(const std::unique_ptr<C>& value, std::string_view name, XmlWriteContext& ctx) {
        if (!value) return;
        ctx.Open(name);
        DocumentMap<C>::Get().WriteItem(*value, ctx);
        ctx.Close();
    }
    static void WriteItem(const std::unique_ptr<C>& value, std::string_view name, XmlWriteContext& ctx) {
        if (value) {
            WriteElement(value, name, ctx);
            return;
        }
        ctx.Open(name);
        ctx.Attribute("xsi:nil", "true");
        ctx.Close();
    }
};

template <class V>
struct Codec<std::optional<V>> {
    static_assert(!IsOptional<V>::value && !IsVector<V>::value, "an optional holds a scalar or a document class");
    static constexpr bool kAttribute = Codec<V>::kAttribute;

    static void ReadAttribute(std::optional<V>& out, const XmlAttributeView& a, engine::XmlNode owner,
                              XmlReadContext& ctx)
        requires(Codec<V>::kAttribute)
    {
        Codec<V>::ReadAttribute(out.emplace(), a, owner, ctx);
    }
    static void WriteAttribute(const std::optional<V>& value, std::string_view name, XmlWriteContext& ctx)
        requires(Codec<V>::kAttribute)
    {
        if (value) Codec<V>::WriteAttribute(*value, name, ctx);
    }
    static void ReadElement(std::optional<V>& out, engine::XmlNode element, XmlReadContext& ctx) {
        Codec<V>::ReadElement(out.emplace(), element, ctx);
    }
    static void WriteElement(const std::optional<V>& value, std::string_view name, XmlWriteContext& ctx) {
        if (value) Codec<V>::WriteElement(*value, name, ctx);
    }
};

template <class E>
inline constexpr bool kListItem = !IsOptional<E>::value && !IsVector<E>::value;

}  // namespace xml_detail

template <class T>
class DocumentMap {
public:
    // The map of T, built from T::Describe on first use.
    static const DocumentMap& Get() {
        static const DocumentMap map = Build();
        return map;
    }

    void Name(std::string name) {
        CheckName(name);
        m_name = std::move(name);
    }

    template <class V, class C>
    void Attribute(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member belongs to another class");
        using Codec = xml_detail::Codec<V>;
        static_assert(Codec::kAttribute, "an attribute holds a scalar (or an optional scalar)");
        CheckMember(name, m_attributes);
        AttributeMember m;
        m.name = name;
        m.read = [member](T& obj, const XmlAttributeView& a, engine::XmlNode owner, XmlReadContext& ctx) {
            Codec::ReadAttribute(obj.*member, a, owner, ctx);
        };
        m.write = [member, name](const T& obj, XmlWriteContext& ctx) { Codec::WriteAttribute(obj.*member, name, ctx); };
        m_attributeStarts.Add(m.name[0]);
        m_attributes.push_back(std::move(m));
    }

    template <class V, class C>
    void Element(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member belongs to another class");
        static_assert(!xml_detail::IsVector<V>::value, "a list is an ElementList or a WrappedList");
        using Codec = xml_detail::Codec<V>;
        CheckMember(name, m_elements);
        ElementMember m;
        m.name = name;
        m.read = [member](T& obj, engine::XmlNode element, bool, XmlReadContext& ctx) {
            Codec::ReadElement(obj.*member, element, ctx);
        };
        m.write = [member, name](const T& obj, XmlWriteContext& ctx) { Codec::WriteElement(obj.*member, name, ctx); };
        m_elementStarts.Add(m.name[0]);
        m_elements.push_back(std::move(m));
    }

    template <class E, class C>
    void ElementList(std::string name, std::vector<E> C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member belongs to another class");
        static_assert(xml_detail::kListItem<E>, "list items are scalars, document classes or unique_ptrs of them");
        using Codec = xml_detail::Codec<E>;
        CheckMember(name, m_elements);
        ElementMember m;
        m.name = name;
        m.repeated = true;
        m.read = [member](T& obj, engine::XmlNode element, bool first, XmlReadContext& ctx) {
            std::vector<E>& list = obj.*member;
            if (first) {
                list.clear();
                // Items stand together as a rule: room for a short run saves growing the list
                // item by item; a long one grows by doubling anyway, cheaper than a walk ahead.
                std::size_t run = 1;
                for (engine::XmlNode next = element.nextSibling();
                     run < kRunLookAhead && next && engine::SameXmlName(next.name(), element.name()); next = next.nextSibling())
                    ++run;
                list.reserve(run);
            }
            Codec::ReadElement(list.emplace_back(), element, ctx);
        };
        m.write = [member, name](const T& obj, XmlWriteContext& ctx) {
            for (const E& item : obj.*member) Codec::WriteItem(item, name, ctx);
        };
        m_elementStarts.Add(m.name[0]);
        m_elements.push_back(std::move(m));
    }

    template <class L, class C>
    void WrappedList(std::string name, L C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member belongs to another class");
        constexpr bool optional = xml_detail::IsOptional<L>::value;
        using List = std::conditional_t<optional, typename OptionalValue<L>::type, L>;
        static_assert(xml_detail::IsVector<List>::value, "a wrapped list is a std::vector or an optional of one");
        using E = typename List::value_type;
        static_assert(xml_detail::kListItem<E>, "list items are scalars, document classes or unique_ptrs of them");
        using Codec = xml_detail::Codec<E>;
        CheckMember(name, m_elements);
        ElementMember m;
        m.name = name;
        m.read = [member](T& obj, engine::XmlNode wrapper, bool, XmlReadContext& ctx) {
            XmlReadContext::Element scope(ctx, wrapper);
            List* list;
            if constexpr (optional) {
                list = &(obj.*member).emplace();
            } else {
                list = &(obj.*member);
                list->clear();
            }
            const std::string_view item = Codec::ItemName();
            std::size_t count = 0;
            for (engine::XmlNode child = wrapper.firstChild(); child; child = child.nextSibling())
                if (engine::SameXmlName(item, child.name())) ++count;
            list->reserve(count);
            for (engine::XmlNode child = wrapper.firstChild(); child; child = child.nextSibling()) {
                if (!engine::SameXmlName(item, child.name())) continue;
                Codec::ReadElement(list->emplace_back(), child, ctx);
            }
        };
        m.write = [member, name](const T& obj, XmlWriteContext& ctx) {
            const List* list;
            if constexpr (optional) {
                if (!(obj.*member)) return;
                list = &*(obj.*member);
            } else {
                list = &(obj.*member);
            }
            const std::string_view item = Codec::ItemName();
            ctx.Open(name);
            for (const E& each : *list) Codec::WriteItem(each, item, ctx);
            ctx.Close();
        };
        m_elementStarts.Add(m.name[0]);
        m_elements.push_back(std::move(m));
    }

    template <class B>
    void Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base names a base class of this one");
        const DocumentMap<B>& base = DocumentMap<B>::Get();
        for (const auto& a : base.m_attributes) {
            CheckMember(a.name, m_attributes);
            m_attributeStarts.Add(a.name[0]);
            m_attributes.push_back({a.name, [read = a.read](T& obj, const XmlAttributeView& at, engine::XmlNode owner,
                                                            XmlReadContext& ctx) { read(obj, at, owner, ctx); },
                                    [write = a.write](const T& obj, XmlWriteContext& ctx) { write(obj, ctx); }});
        }
        for (const auto& e : base.m_elements) {
            CheckMember(e.name, m_elements);
            m_elementStarts.Add(e.name[0]);
            m_elements.push_back({e.name, e.repeated,
                                  [read = e.read](T& obj, engine::XmlNode element, bool first, XmlReadContext& ctx) {
                                      read(obj, element, first, ctx);
                                  },
                                  [write = e.write](const T& obj, XmlWriteContext& ctx) { write(obj, ctx); }});
        }
    }

    template <class D>
    void Derived() {
        static_assert(std::is_base_of_v<T, D> && !std::is_same_v<T, D>, "Derived names a class derived from this one");
        static_assert(std::is_polymorphic_v<T>, "a class with derived classes needs a virtual destructor");
        static_assert(DocumentClass<D>, "a derived class is described itself");
        // Only function pointers: D's map is built when first needed, since building it reads
        // this one (D's Base).
        m_derived.push_back({
            [](std::string_view type, const XmlReadContext::Element& element, XmlReadContext& ctx,
               std::unique_ptr<T>& out) {
                std::unique_ptr<D> made;
                if (!DocumentMap<D>::Get().TryReadNew(type, element, ctx, made)) return false;
                out = std::move(made);
                return true;
            },
            [](const T& obj, XmlWriteContext& ctx) {
                const D* derived = dynamic_cast<const D*>(&obj);
                return derived && DocumentMap<D>::Get().TryWrite(*derived, ctx, false);
            },
        });
    }

    const std::string& name() const { return m_name; }

    // Reads the members of `obj` from the element.
    void ReadMembers(T& obj, const XmlReadContext::Element& scope, XmlReadContext& ctx) const {
        const engine::XmlNode element = scope.node();
        // The well-formedness check has made sure that no attribute comes twice.
        std::size_t next = 0;
        for (const XmlAttributeView& a : scope) {
            const int i = Find(m_attributes, m_attributeStarts, a.name, next);
            if (i < 0) continue;
            next = static_cast<std::size_t>(i) + 1;
            m_attributes[static_cast<std::size_t>(i)].read(obj, a, element, ctx);
        }
        // Elements repeat (a list's items), so their search starts at the member found last.
        std::uint64_t seen = 0;
        std::size_t last = 0;
        ctx.ForEachChildElement(element, [&](engine::XmlNode child) {
            const int i = Find(m_elements, m_elementStarts, child.name(), last);
            if (i < 0) return;
            const ElementMember& member = m_elements[static_cast<std::size_t>(i)];
            const bool first = !(seen & Bit(i));
            if (!first && !member.repeated) return;
            seen |= Bit(i);
            last = static_cast<std::size_t>(i);
            member.read(obj, child, first, ctx);
        });
    }

    void WriteMembers(const T& obj, XmlWriteContext& ctx) const {
        for (const auto& a : m_attributes) a.write(obj, ctx);
        for (const auto& e : m_elements) e.write(obj, ctx);
    }

    // A new object for an element declared as T, of the class its xsi:type names (T without one).
    std::unique_ptr<T> ReadNew(const XmlReadContext::Element& scope, XmlReadContext& ctx) const {
        const std::optional<std::string_view> type = scope.type();
        std::unique_ptr<T> made;
        if (!TryReadNew(type ? *type : std::string_view(m_name), scope, ctx, made))
            ctx.UnknownType(scope.node(), type, m_name);
        return made;
    }

    // Writes the members of `obj` into the open element, with the xsi:type of its class when that
    // is a derived one. A class not listed as derived cannot be written.
    void WriteItem(const T& obj, XmlWriteContext& ctx) const {
        if (TryWrite(obj, ctx, true)) return;
        ctx.Fail("an item of class " + m_name + " is of a class not listed as derived from it (" +
                 typeid(obj).name() + ")");
    }

private:
    template <class>
    friend class DocumentMap;

    template <class O>
    struct OptionalValue {
        using type = O;
    };
    template <class V>
    struct OptionalValue<std::optional<V>> {
        using type = V;
    };

    struct AttributeMember {
        std::string name;
        std::function<void(T&, const XmlAttributeView&, engine::XmlNode, XmlReadContext&)> read;
        std::function<void(const T&, XmlWriteContext&)> write;
    };
    struct ElementMember {
        std::string name;
        bool repeated = false;
        std::function<void(T&, engine::XmlNode, bool first, XmlReadContext&)> read;
        std::function<void(const T&, XmlWriteContext&)> write;
    };
    struct DerivedClass {
        bool (*tryRead)(std::string_view type, const XmlReadContext::Element&, XmlReadContext&, std::unique_ptr<T>&);
        bool (*tryWrite)(const T&, XmlWriteContext&);
    };

    // Attributes and elements are told apart by a bit each while an element is read.
    static constexpr std::size_t kMaxMembers = 64;
    static constexpr std::size_t kRunLookAhead = 16;

    DocumentMap() = default;

    static DocumentMap Build() {
        DocumentMap map;
        T::Describe(map);
        if (map.m_name.empty())
            throw std::logic_error(std::string("DocumentMap: the Describe of ") + typeid(T).name() + " gives no Name");
        return map;
    }

    static std::uint64_t Bit(int i) { return std::uint64_t{1} << i; }

    // The first letters of the member names, one bit each, so that most names that match no
    // member (xsi:type, xmlns:xsi) are passed over without a comparison.
    struct Starts {
        std::uint64_t bits[4] = {};
        void Add(char c) { bits[Byte(c) >> 6] |= std::uint64_t{1} << (Byte(c) & 63); }
        bool Has(char c) const { return (bits[Byte(c) >> 6] >> (Byte(c) & 63)) & 1; }
        static unsigned Byte(char c) { return static_cast<unsigned char>(c); }
    };

    template <class M>
    static int Find(const std::vector<M>& members, std::string_view name) {
        for (std::size_t i = 0; i < members.size(); ++i)
            if (engine::SameXmlName(members[i].name, name)) return static_cast<int>(i);
        return -1;
    }
    // The search starts at `from` and goes round: documents list members in their order, so
    // the member after the one found last is the likely one.
    template <class M>
    static int Find(const std::vector<M>& members, const Starts& starts, std::string_view name, std::size_t from) {
        if (!starts.Has(name[0])) return -1;
        const std::size_t count = members.size();
        for (std::size_t k = 0; k < count; ++k) {
            std::size_t i = from + k;
            if (i >= count) i -= count;
            if (engine::SameXmlName(members[i].name, name)) return static_cast<int>(i);
        }
        return -1;
    }

    bool TryReadNew(std::string_view type, const XmlReadContext::Element& element, XmlReadContext& ctx,
                    std::unique_ptr<T>& out) const {
        if (engine::SameXmlName(type, m_name)) {
            if constexpr (std::is_abstract_v<T>) {
                return false;
            } else {
                auto made = std::make_unique<T>();
                ReadMembers(*made, element, ctx);
                out = std::move(made);
                return true;
            }
        }
        for (const DerivedClass& d : m_derived)
            if (d.tryRead(type, element, ctx, out)) return true;
        return false;
    }

    bool TryWrite(const T& obj, XmlWriteContext& ctx, bool declared) const {
        if (typeid(obj) == typeid(T)) {
            if (!declared) ctx.Attribute("xsi:type", m_name);
            WriteMembers(obj, ctx);
            return true;
        }
        for (const DerivedClass& d : m_derived)
            if (d.tryWrite(obj, ctx)) return true;
        return false;
    }

    void CheckName(const std::string& name) const {
        const auto letter = [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
        };
        bool valid = !name.empty() && letter(name[0]);
        for (char c : name) valid = valid && (letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.');
        if (!valid) throw std::logic_error("DocumentMap: \"" + name + "\" is not an XML name without prefix");
    }

    template <class M>
    void CheckMember(const std::string& name, const std::vector<M>& members) const {
        CheckName(name);
        if (Find(members, std::string_view(name)) >= 0)
            throw std::logic_error("DocumentMap: " + m_name + " names \"" + name + "\" twice");
        if (members.size() >= kMaxMembers)
            throw std::logic_error("DocumentMap: " + m_name + " has more than 64 attributes or elements");
    }

    std::string m_name;
    std::vector<AttributeMember> m_attributes;
    std::vector<ElementMember> m_elements;
    Starts m_attributeStarts;
    Starts m_elementStarts;
    std::vector<DerivedClass> m_derived;
};

}  // namespace Vesk::Basic

#pragma once
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

class Asset;
class GameObject;

// The kinds of value a registered field holds. Documents write each as text; the registry
// moves them in and out of components as FieldValue.
enum class FieldType { Int, Float, Bool, String, Enum, Vector2, Vector3, Color, ObjectRef, ComponentRef, AssetRef, Call, List };

// A call bound in a document (a button's click action, say): a registered method of some
// component on the target object, with no argument or one string.
struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    bool hasArgument = false;
    std::string argument;

    // Calls the method on the first component of the target that has it; false when the
    // target is gone or none of its components has the method.
    bool Invoke() const;
};

struct FieldValue;
using FieldList = std::vector<FieldValue>;
struct FieldValue {
    using Storage = std::variant<std::monostate, int, float, bool, std::string, glm::vec2, glm::vec3, Color, GameObject*,
                                 Component*, std::shared_ptr<Asset>, PersistentCall, FieldList>;
    Storage v;

    FieldValue() = default;
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, FieldValue>>>
    FieldValue(T&& value) : v(std::forward<T>(value)) {}  // NOLINT: values convert implicitly

    template <class T>
    const T& as() const {
        return std::get<T>(v);
    }
};

// Editor-side decoration of a field: kept as data so tools and documents can show it.
struct FieldMeta {
    std::string header;
    std::string tooltip;
    std::string label;
    bool hasRange = false;
    float min = 0, max = 0;
};

struct FieldInfo {
    std::string name;
    FieldType type = FieldType::Int;
    FieldType elementType = FieldType::Int;  // for lists
    std::vector<std::string> enumNames;      // for enums (element enums of lists too)
    // For ComponentRef: the component class wanted on the referenced object. For AssetRef:
    // a loader that finds the asset of the field's kind by resource path (none when absent).
    std::function<Component*(GameObject&)> findComponent;
    std::function<std::shared_ptr<Asset>(std::string_view)> loadAsset;
    std::function<void(Component&, const FieldValue&)> set;
    std::function<FieldValue(const Component&)> get;
    FieldMeta meta;
};

struct MethodInfo {
    std::string name;
    bool takesString = false;
    std::function<void(Component&, const std::string&)> call;
};

struct ComponentKind {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

// How a C++ field type maps onto a FieldType. Specialised here for the basic types and in
// engine/assets for asset pointers.
template <class T, class = void>
struct FieldTraits;

template <>
struct FieldTraits<int> {
    static constexpr FieldType type = FieldType::Int;
    static FieldValue To(int v) { return v; }
    static int From(const FieldValue& f) { return f.as<int>(); }
    static void Describe(FieldInfo&) {}
};
template <>
struct FieldTraits<float> {
    static constexpr FieldType type = FieldType::Float;
    static FieldValue To(float v) { return v; }
    static float From(const FieldValue& f) { return f.as<float>(); }
    static void Describe(FieldInfo&) {}
};
template <>
struct FieldTraits<bool> {
    static constexpr FieldType type = FieldType::Bool;
    static FieldValue To(bool v) { return v; }
    static bool From(const FieldValue& f) { return f.as<bool>(); }
    static void Describe(FieldInfo&) {}
};
template <>
struct FieldTraits<std::string> {
    static constexpr FieldType type = FieldType::String;
    static FieldValue To(const std::string& v) { return v; }
    static std::string From(const FieldValue& f) { return f.as<std::string>(); }
    static void Describe(FieldInfo&) {}
};
template <>
struct FieldTraits<glm::vec2> {
    static constexpr FieldType type = FieldType::Vector2;
    static FieldValue To(const glm::vec2& v) { return v; }
    static glm::vec2 From(const FieldValue& f) { return f.as<glm::vec2>(); }
    static void Describe(FieldInfo&) {}
};
template <>
struct FieldTraits<glm::vec3> {
    static constexpr FieldType type = FieldType::Vector3;
    static FieldValue To(const glm::vec3& v) { return v; }
    static glm::vec3 From(const FieldValue& f) { return f.as<glm::vec3>(); }
    static void Describe(FieldInfo&) {}
};
template <>
struct FieldTraits<Color> {
    static constexpr FieldType type = FieldType::Color;
    static FieldValue To(const Color& v) { return v; }
    static Color From(const FieldValue& f) { return f.as<Color>(); }
    static void Describe(FieldInfo&) {}
};

// Enum names are registered once per enum type, in value order starting at 0.
class EnumNames {
public:
    template <class E>
    static void Register(std::vector<std::string> names) {
        Table()[typeid(E)] = std::move(names);
    }
    template <class E>
    static const std::vector<std::string>& Of() {
        auto it = Table().find(typeid(E));
        if (it == Table().end()) throw std::logic_error("enum used in a registered field has no registered names");
        return it->second;
    }

private:
    static std::map<std::type_index, std::vector<std::string>>& Table();
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldType type = FieldType::Enum;
    static FieldValue To(E v) { return static_cast<int>(v); }
    static E From(const FieldValue& f) { return static_cast<E>(f.as<int>()); }
    static void Describe(FieldInfo& info) { info.enumNames = EnumNames::Of<E>(); }
};

template <>
struct FieldTraits<PersistentCall> {
    static constexpr FieldType type = FieldType::Call;
    static FieldValue To(const PersistentCall& v) { return v; }
    static PersistentCall From(const FieldValue& f) { return f.as<PersistentCall>(); }
    static void Describe(FieldInfo&) {}
};

template <>
struct FieldTraits<Ref<GameObject>> {
    static constexpr FieldType type = FieldType::ObjectRef;
    static FieldValue To(const Ref<GameObject>& v) { return v.get(); }
    static Ref<GameObject> From(const FieldValue& f) { return f.as<GameObject*>(); }
    static void Describe(FieldInfo&) {}
};

template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr FieldType type = FieldType::ComponentRef;
    static FieldValue To(const Ref<C>& v) { return static_cast<Component*>(v.get()); }
    static Ref<C> From(const FieldValue& f) { return dynamic_cast<C*>(f.as<Component*>()); }
    static void Describe(FieldInfo& info) { info.findComponent = &FindComponentOf<C>; }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static constexpr FieldType type = FieldType::List;
    static FieldValue To(const std::vector<E>& v) {
        FieldList out;
        out.reserve(v.size());
        for (const auto& e : v) out.push_back(FieldTraits<E>::To(e));
        return out;
    }
    static std::vector<E> From(const FieldValue& f) {
        std::vector<E> out;
        for (const auto& e : f.as<FieldList>()) out.push_back(FieldTraits<E>::From(e));
        return out;
    }
    static void Describe(FieldInfo& info) {
        info.elementType = FieldTraits<E>::type;
        FieldTraits<E>::Describe(info);
    }
};

// Component kinds by name, with their fields and named methods. Documents, button actions,
// delayed calls by name and host messages all go through it.
class TypeRegistry {
public:
    static TypeRegistry& Instance();

    template <class T>
    class Builder {
    public:
        explicit Builder(ComponentKind& kind) : m_kind(kind) {}

        // Takes over the fields and methods of an already registered base kind.
        template <class B>
        Builder& Base() {
            const ComponentKind* base = TypeRegistry::Instance().Find(typeid(B));
            if (!base) throw std::logic_error("base kind registered after " + m_kind.name);
            m_kind.fields.insert(m_kind.fields.begin(), base->fields.begin(), base->fields.end());
            m_kind.methods.insert(m_kind.methods.begin(), base->methods.begin(), base->methods.end());
            return *this;
        }

        template <class M>
        Builder& Field(std::string name, M T::*member, FieldMeta meta = {}) {
            using Traits = FieldTraits<M>;
            FieldInfo f = Make<Traits>(std::move(name), std::move(meta));
            f.set = [member](Component& c, const FieldValue& v) { static_cast<T&>(c).*member = Traits::From(v); };
            f.get = [member](const Component& c) { return Traits::To(static_cast<const T&>(c).*member); };
            return Add(std::move(f));
        }

        // A field reached through accessor functions (the setter may react to the change).
        template <class G, class S>
        Builder& Property(std::string name, G getter, S setter, FieldMeta meta = {}) {
            using Value = std::decay_t<std::invoke_result_t<G, const T&>>;
            using Traits = FieldTraits<Value>;
            FieldInfo f = Make<Traits>(std::move(name), std::move(meta));
            f.set = [setter](Component& c, const FieldValue& v) { std::invoke(setter, static_cast<T&>(c), Traits::From(v)); };
            f.get = [getter](const Component& c) { return Traits::To(std::invoke(getter, static_cast<const T&>(c))); };
            return Add(std::move(f));
        }

        Builder& Method(std::string name, void (T::*fn)()) {
            MethodInfo m{std::move(name), false, [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); }};
            return AddMethod(std::move(m));
        }
        Builder& Method(std::string name, void (T::*fn)(const std::string&)) {
            MethodInfo m{std::move(name), true, [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); }};
            return AddMethod(std::move(m));
        }
        Builder& Method(std::string name, void (T::*fn)(std::string)) {
            MethodInfo m{std::move(name), true, [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); }};
            return AddMethod(std::move(m));
        }

    private:
        template <class Traits>
        static FieldInfo Make(std::string name, FieldMeta meta) {
            FieldInfo f;
            f.name = std::move(name);
            f.type = Traits::type;
            f.meta = std::move(meta);
            Traits::Describe(f);
            return f;
        }
        Builder& Add(FieldInfo f) {
            for (auto& existing : m_kind.fields)
                if (existing.name == f.name) {
                    existing = std::move(f);
                    return *this;
                }
            m_kind.fields.push_back(std::move(f));
            return *this;
        }
        Builder& AddMethod(MethodInfo m) {
            for (auto& existing : m_kind.methods)
                if (existing.name == m.name) {
                    existing = std::move(m);
                    return *this;
                }
            m_kind.methods.push_back(std::move(m));
            return *this;
        }
        ComponentKind& m_kind;
    };

    // Registers (or re-registers, replacing) the kind of class T under `name`.
    template <class T>
    Builder<T> Register(std::string name) {
        ComponentKind kind;
        kind.name = std::move(name);
        kind.type = typeid(T);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            kind.create = [] { return std::unique_ptr<Component>(new T()); };
        return Builder<T>(Put(std::move(kind)));
    }

    const ComponentKind* Find(std::string_view name) const;
    const ComponentKind* Find(std::type_index type) const;
    const ComponentKind* KindOf(const Component& c) const { return Find(typeid(c)); }
    std::vector<const ComponentKind*> Kinds() const;

    // Sets a field as an editor does: the value goes in, then the component's OnValidate runs.
    static void Edit(Component& c, const FieldInfo& field, const FieldValue& value);
    // Calls a registered method by name; false when the component's kind has none of that name.
    static bool CallMethod(Component& c, std::string_view method, const std::string& arg);

private:
    ComponentKind& Put(ComponentKind kind);
    std::vector<std::unique_ptr<ComponentKind>> m_kinds;
    std::map<std::string, ComponentKind*, std::less<>> m_byName;
    std::map<std::type_index, ComponentKind*> m_byType;
};

}  // namespace engine

/*
 * Keeps one ComponentKind record per component class, reachable by registered name or by C++ type,
 * and uses it to set fields and call methods on live components. Registration goes through Put,
 * which owns the records and keeps both lookup maps in step. Calls by name find the component's
 * kind from its dynamic type, then the method within that kind, and report false when either is
 * missing.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/ErrorBoundary.h"

namespace engine {

std::map<std::type_index, std::vector<std::string>>& EnumNames::Table() {
    static std::map<std::type_index, std::vector<std::string>> table;
    return table;
}

const FieldInfo* ComponentKind::FindField(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ComponentKind::FindMethod(std::string_view n) const {
    for (const MethodInfo& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

ComponentKind& TypeRegistry::Put(ComponentKind kind) {
    if (auto it = m_byType.find(kind.type); it != m_byType.end()) {
        // The old name has to leave the map before the assignment overwrites it. The record itself
        // is reused, so ComponentKind pointers handed out earlier stay valid, while pointers to
        // its fields and methods do not.
        m_byName.erase(it->second->name);
        *it->second = std::move(kind);
        m_byName[it->second->name] = it->second;
        return *it->second;
    }
    m_kinds.push_back(std::make_unique<ComponentKind>(std::move(kind)));
    ComponentKind* k = m_kinds.back().get();
    m_byName[k->name] = k;
    m_byType.emplace(k->type, k);
    return *k;
}

const ComponentKind* TypeRegistry::Find(std::string_view name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

const ComponentKind* TypeRegistry::Find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

std::vector<const ComponentKind*> TypeRegistry::Kinds() const {
    std::vector<const ComponentKind*> out;
    for (const auto& k : m_kinds) out.push_back(k.get());
    return out;
}

void TypeRegistry::Edit(Component& c, const FieldInfo& field, const FieldValue& value) {
    // The setter runs outside Guard: a value holding the wrong alternative throws
    // std::bad_variant_access to the caller, and OnValidate is not reached.
    field.set(c, value);
    Guard("OnValidate", [&] { c.OnValidate(); });
}

bool PersistentCall::Invoke() const {
    GameObject* go = target.get();
    if (!go) return false;
    for (const auto& c : go->components()) {
        const ComponentKind* kind = TypeRegistry::Instance().KindOf(*c);
        if (const MethodInfo* m = kind ? kind->FindMethod(method) : nullptr) {
            // The first match in component order ends the search, so a later component with the
            // same method is not called.
            m->call(*c, hasArgument ? argument : std::string());
            return true;
        }
    }
    return false;
}

bool TypeRegistry::CallMethod(Component& c, std::string_view method, const std::string& arg) {
    const ComponentKind* kind = Instance().KindOf(c);
    const MethodInfo* m = kind ? kind->FindMethod(method) : nullptr;
    if (!m) return false;
    m->call(c, arg);
    return true;
}

}  // namespace engine

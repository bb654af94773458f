/*
 * Keeps the table of manager entries and owns the managers built from it. Add fills the table;
 * Create runs an entry's factory with that entry's type and name set in ManagerBase's pending
 * slot. Both lists are static state shared by these calls, and detail::ResetManagerRegistration
 * empties them.
 */
#include "framework/core/ManagerRegistration.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Vesk::Basic {

namespace detail {

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status != 0 || !demangled) return type.name();
    std::string name(demangled);
    std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc): the demangler allocates with malloc
    return name;
}

void ResetManagerRegistration() {
    ManagerRegistration::Table().clear();
    ManagerRegistration::Made().clear();
}

}  // namespace detail

// Built on first use, so an Add made during another file's static initialisation still finds a
// live table.
std::vector<ManagerRegistration::Entry>& ManagerRegistration::Table() {
    static std::vector<Entry> table;
    return table;
}

std::vector<std::unique_ptr<ManagerBase>>& ManagerRegistration::Made() {
    static std::vector<std::unique_ptr<ManagerBase>> made;
    return made;
}

void ManagerRegistration::Add(Entry entry) { Table().push_back(std::move(entry)); }

const std::vector<ManagerRegistration::Entry>& ManagerRegistration::Entries() { return Table(); }

ManagerBase* ManagerRegistration::Create(const Entry& entry) {
    ManagerBase::Pending& pending = ManagerBase::PendingConstruction();
    // If A's constructor creates B, the slot holds A, then B, then A again, even when B throws.
    const ManagerBase::Pending outer = pending;  // a manager may build another in its constructor
    pending = {entry.type, entry.fullName};
    std::unique_ptr<ManagerBase> made;
    try {
        made = entry.create();
    } catch (...) {
        pending = outer;
        throw;
    }
    pending = outer;
    // Filed only once the factory has returned, so a nested manager comes before its outer one.
    // The list may grow later without harming the returned pointer: only the unique_ptr moves.
    Made().push_back(std::move(made));
    return Made().back().get();
}

}  // namespace Vesk::Basic

#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "framework/core/ManagerBase.h"

namespace Vesk::Basic {

namespace detail {
// Demangled C++ name with its namespaces, "Haylow::AudioManager".
std::string FullTypeName(const std::type_info& type);
// Empties the table and lets go of every manager made (a fresh start for tests).
void ResetManagerRegistration();
}  // namespace detail

// The manager registration table: the manager classes the game manager creates on its
// start-up, in table order. The game module fills it before the game manager's first frame.
class ManagerRegistration {
public:
    struct Entry {
        std::type_index type;  // the registry key
        std::string fullName;  // named in the error of a second construction
        std::function<std::unique_ptr<ManagerBase>()> create;
    };

    // Registers T, which befriends this class for its private constructor.
    template <class T>
    static void Add() {
        static_assert(std::is_base_of_v<ManagerBase, T> && !std::is_same_v<ManagerBase, T>,
                      "only classes derived from ManagerBase are managers");
        Add(Entry{typeid(T), detail::FullTypeName(typeid(T)), [] { return std::unique_ptr<ManagerBase>(new T()); }});
    }
    static void Add(Entry entry);
    static const std::vector<Entry>& Entries();

    // Builds the manager of an entry. Managers are kept for the rest of the run, whatever
    // registry they were filed in: the game manager's hook lists call them.
    static ManagerBase* Create(const Entry& entry);

private:
    friend void detail::ResetManagerRegistration();
    static std::vector<Entry>& Table();
    static std::vector<std::unique_ptr<ManagerBase>>& Made();
};

}  // namespace Vesk::Basic

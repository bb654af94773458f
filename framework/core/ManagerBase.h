#pragma once
#include <map>
#include <mutex>
#include <string>
#include <typeindex>

namespace Vesk::Basic {

class ManagerRegistration;
class ManagerBase;

namespace detail {
// Forgets every construction count (a fresh start for tests).
void ResetManagerBase();
}  // namespace detail

// Base of the long-lived managers: exactly one object per manager class, created by the
// manager registration table when the game manager starts, reached with
// GameManager::Instance()->GetManager<T>(). Each subscribes its InitData to OnInit, its
// UpdateData to OnUpdate and its ClearData to OnClear of the game manager.
//
// A concrete manager gives itself a private parameterless constructor and befriends
// ManagerRegistration, so only the table can make one:
//   class AudioManager : public ManagerBase {
//       friend class Vesk::Basic::ManagerRegistration;
//       AudioManager() = default;
//       ...
//   };
class ManagerBase {
public:
    virtual ~ManagerBase() = default;
    ManagerBase(const ManagerBase&) = delete;
    ManagerBase& operator=(const ManagerBase&) = delete;

protected:
    // Counts the construction for the concrete class; a second one throws
    // "<full class name> new() is error!" and subscribes nothing.
    ManagerBase();

    virtual void UpdateData() = 0;
    virtual void InitData() = 0;
    virtual void ClearData() = 0;

private:
    friend class ManagerRegistration;

    // C++ shows a base constructor neither the class being built nor its name, so the
    // table's factory names them here before it constructs.
    struct Pending {
        std::type_index type = typeid(void);
        std::string fullName;
    };
    static Pending& PendingConstruction();

    static std::mutex m_lock;
    // Per concrete class.
    static std::map<std::type_index, int> m_newCount;

    friend void detail::ResetManagerBase();
};

}  // namespace Vesk::Basic

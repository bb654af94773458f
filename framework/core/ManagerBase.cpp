#include "framework/core/ManagerBase.h"

#include <stdexcept>

#include "framework/core/GameManager.h"

namespace Vesk::Basic {

std::mutex ManagerBase::m_lock;
std::map<std::type_index, int> ManagerBase::m_newCount;

ManagerBase::Pending& ManagerBase::PendingConstruction() {
    static Pending pending;
    return pending;
}

ManagerBase::ManagerBase() {
    const Pending& pending = PendingConstruction();
    if (pending.type == typeid(void))
        throw std::logic_error("a manager is made only by the manager registration table");
    {
        std::lock_guard<std::mutex> hold(m_lock);
        int& count = m_newCount[pending.type];
        if (count > 0) throw std::runtime_error(pending.fullName + " new() is error!");
        ++count;
    }
    // The count lock is released first: fetching the instance may create the game manager,
    // which takes a lock of its own.
    GameManager* gm = GameManager::Instance();
    gm->OnInit.Add(MyAction<>(this, &ManagerBase::InitData));
    gm->OnUpdate.Add(MyAction<>(this, &ManagerBase::UpdateData));
    gm->OnClear.Add(MyAction<>(this, &ManagerBase::ClearData));
}

namespace detail {
void ResetManagerBase() {
    std::lock_guard<std::mutex> hold(ManagerBase::m_lock);
    ManagerBase::m_newCount.clear();
}
}  // namespace detail

}  // namespace Vesk::Basic

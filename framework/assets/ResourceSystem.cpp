#include "framework/assets/ResourceSystem.h"

#include "engine/core/Log.h"
#include "framework/core/GameManager.h"

namespace Vesk::Basic {

namespace detail {
void LogLoadError(const std::string& operationLine, const std::exception& error) {
    engine::Log::Error(operationLine);
    engine::Log::Error(error.what());
}
}  // namespace detail

void ResourceSystem::StartOnGameManager(engine::Task task) { GameManager::Instance()->StartTask(std::move(task)); }

void ResourceSystem::ClearAllUnsedData() { StartOnGameManager(ClearUnusedData()); }

// Memory goes back the moment its last holder lets go, so unlike a collected runtime there is
// nothing to collect before each pass. The second pass still matters: it releases what was let
// go after the first pass had looked (a scene's objects destroyed at the end of that frame).
engine::Task ResourceSystem::ClearUnusedData() {
    std::shared_ptr<engine::AsyncOperation> first = engine::ResourcesStore::Instance().UnloadUnusedAssets();
    co_await first;
    if (!first->isDone()) co_return;
    std::shared_ptr<engine::AsyncOperation> second = engine::ResourcesStore::Instance().UnloadUnusedAssets();
    co_await second;
}

}  // namespace Vesk::Basic

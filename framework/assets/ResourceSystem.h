#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ResourceRequest.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/core/Task.h"

namespace Vesk::Basic {

namespace detail {
struct ResourceSystemProbe;  // reaches the private asynchronous load in tests
// Writes the two error lines of a failed load: the operation's line with the path, then the
// error's own message.
void LogLoadError(const std::string& operationLine, const std::exception& error);
}  // namespace detail

// Loads resources by resource path ("UI/UIRoot", "Music/敲键盘") from the engine's resources
// store. A path that names no resource of the type gives none without a word; a store error
// (a corrupt or unreadable file) is logged and turned into none as well, so callers only
// ever check for none.
class ResourceSystem {
public:
    template <class T>
    static std::shared_ptr<T> LoadAsset(const std::string& assetPath) {
        try {
            return engine::ResourcesStore::Instance().Load<T>(assetPath);
        } catch (const std::exception& e) {
            detail::LogLoadError("LoadAsset() is error! assetPath = " + assetPath, e);
            return nullptr;
        }
    }

    // Every resource of type T directly in the folder; empty when there is none, none after
    // a store error.
    template <class T>
    static std::optional<std::vector<std::shared_ptr<T>>> LoadAllAssets(const std::string& assetPath) {
        try {
            return engine::ResourcesStore::Instance().LoadAll<T>(assetPath);
        } catch (const std::exception& e) {
            detail::LogLoadError("LoadAllAssets() is error! assetPath = " + assetPath, e);
            return std::nullopt;
        }
    }

    // Releases the resources nothing holds any more, in two passes, on later frames (a task
    // on the game manager).
    static void ClearAllUnsedData();

private:
    friend struct detail::ResourceSystemProbe;

    template <class T>
    static void LoadAssetAsync(const std::string& assetPath, std::function<void(std::shared_ptr<T>)> action = nullptr);
    template <class T>
    static engine::Task LoadAsync(std::string assetPath, std::function<void(std::shared_ptr<T>)> action);

    static engine::Task ClearUnusedData();
    static void StartOnGameManager(engine::Task task);
};

template <class T>
void ResourceSystem::LoadAssetAsync(const std::string& assetPath, std::function<void(std::shared_ptr<T>)> action) {
    StartOnGameManager(LoadAsync<T>(assetPath, std::move(action)));
}

template <class T>
engine::Task ResourceSystem::LoadAsync(std::string assetPath, std::function<void(std::shared_ptr<T>)> action) {
    std::shared_ptr<engine::ResourceRequest> request;
    try {
        request = engine::ResourcesStore::Instance().LoadAsync<T>(assetPath);
    } catch (const std::exception& e) {
        detail::LogLoadError("LoadAssetAsync() is error! assetPath=" + assetPath, e);
    }
    if (!request) co_return;
    co_await request;
    // Whatever the store gave that is not a T reaches the callback as none.
    if (request->isDone() && action) action(request->assetAs<T>());
}

}  // namespace Vesk::Basic

#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/ResourceError.h"
#include "engine/assets/ResourceRequest.h"
#include "engine/core/AsyncOperation.h"

namespace engine {

// The process-wide store of assets under the "Resources" folder, addressed by resource paths
// ("UI/UIRoot", "Music/敲键盘") whose file ending the asset kind picks.
//
// - A path that names nothing of the kind gives none, silently. So does a path that tries to leave
//   the store (see ResourcePath::IsValid) or whose file, symlinks followed, lies outside its folder.
// - A file that is there but corrupt or unreadable raises ResourceError naming the file.
// - Overlay folders shadow the base folder and the overlays added before them, file by file:
//   any file of the kind in a later overlay beats every file of earlier folders.
// - Loaded assets stay cached until UnloadUnusedAssets finds nothing else holding them. Changing
//   the folders empties the cache, since cached assets may be shadowed now; holders keep theirs.
// - Asset kinds are looked up by the C++ class (T::Kind()) or by name; every kind must be
//   registered (the basic ones are) and stays registered for the life of the process.
//
// The store belongs to the engine's main thread.
class ResourcesStore {
public:
    static ResourcesStore& Instance();

    ResourcesStore(const ResourcesStore&) = delete;
    ResourcesStore& operator=(const ResourcesStore&) = delete;

    void SetRoot(std::filesystem::path folder);
    void AddOverlay(std::filesystem::path folder);
    void ClearOverlays();
    // No root, no overlays, empty cache; the registered kinds stay.
    void Reset();

    // Throws std::invalid_argument for a kind without a name, endings or loader, a malformed
    // ending, or a name already taken. The returned kind lives as long as the process.
    const AssetKind& RegisterKind(AssetKind kind);
    const AssetKind* FindKind(std::string_view name) const;

    template <class T>
    std::shared_ptr<T> Load(std::string_view resourcePath) {
        return As<T>(Load(T::Kind(), resourcePath));
    }
    std::shared_ptr<Asset> Load(const AssetKind& kind, std::string_view resourcePath);

    // Every asset of the kind directly in `folder` ("" for the top), overlays merged, sorted by
    // resource path.
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& asset : LoadAll(T::Kind(), folder)) out.push_back(As<T>(std::move(asset)));
        return out;
    }
    std::vector<std::shared_ptr<Asset>> LoadAll(const AssetKind& kind, std::string_view folder);

    // Tracked with AsyncOperation::Track; loads on its first poll. See ResourceRequest for errors.
    template <class T>
    std::shared_ptr<ResourceRequest> LoadAsync(std::string_view resourcePath) {
        return LoadAsync(T::Kind(), resourcePath);
    }
    std::shared_ptr<ResourceRequest> LoadAsync(const AssetKind& kind, std::string_view resourcePath);

    // Releases, on its first poll, every cached asset nothing outside the cache holds, including
    // those only other released assets held (a sprite's texture), then completes.
    std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    std::size_t CachedCount() const { return m_cache.size(); }

    // Every file that could give the asset, existing or not, in every folder: what a watch for
    // changes to it looks at. None for an invalid path.
    std::vector<std::filesystem::path> CandidateFiles(const AssetKind& kind, std::string_view resourcePath) const;
    // Drops the cached asset, so that the next load reads its file again; holders keep theirs.
    void Evict(const AssetKind& kind, std::string_view resourcePath);
    const std::vector<std::filesystem::path>& overlays() const { return m_overlays; }

private:
    friend class UnloadUnusedOperation;
    using CacheKey = std::pair<std::string, std::string>;  // kind name, resource path

    ResourcesStore();
    void Adopt(const AssetKind& kind);
    void RequireRegistered(const AssetKind& kind) const;
    // Every folder to search, the one that shadows all others first.
    std::vector<std::filesystem::path> Folders() const;
    std::shared_ptr<Asset> LoadFile(const AssetKind& kind, const std::string& path, const std::filesystem::path& file,
                                    const std::filesystem::path& canonicalFile);
    std::size_t ReleaseUnused();

    template <class T>
    static std::shared_ptr<T> As(std::shared_ptr<Asset> asset) {
        if (!asset) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(std::move(asset));
        if (!typed) throw std::logic_error("asset kind \"" + T::Kind().name + "\" made an asset of another class");
        return typed;
    }

    std::filesystem::path m_root;
    std::vector<std::filesystem::path> m_overlays;
    std::map<std::string, const AssetKind*, std::less<>> m_kinds;
    std::vector<std::unique_ptr<AssetKind>> m_ownedKinds;
    std::map<CacheKey, std::shared_ptr<Asset>> m_cache;
    std::set<CacheKey> m_loading;
};

}  // namespace engine

#include "engine/assets/ResourcesStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "engine/assets/AudioClip.h"
#include "engine/assets/ResourcePath.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"

namespace fs = std::filesystem;

namespace engine {

// Declared a friend of the store so the release can run at poll time, when the frame that asked
// for it has let go of what it no longer needs.
class UnloadUnusedOperation : public AsyncOperation {
protected:
    void Poll() override {
        ResourcesStore::Instance().ReleaseUnused();
        Finish();
    }
};

namespace {

std::string Describe(const AssetKind& kind, const std::string& path, const fs::path& file) {
    return "cannot load " + kind.name + " \"" + path + "\" from " + ResourcePath::FromFileSystem(file);
}

std::vector<unsigned char> ReadWholeFile(const fs::path& readFrom, const fs::path& shownAs, const std::string& what) {
    std::FILE* f = std::fopen(readFrom.c_str(), "rb");
    if (!f) throw ResourceError(shownAs, what + ": " + std::strerror(errno));
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (failed) throw ResourceError(shownAs, what + ": " + std::strerror(error));
    return bytes;
}

struct Found {
    fs::path file;       // as it lies in the store folder, for messages and the asset
    fs::path canonical;  // symlinks followed, the one actually opened
};

// The file of `path` with one of the kind's endings in `folder`, if there is one that stays
// inside the folder once symlinks are followed.
std::optional<Found> FindInFolder(const AssetKind& kind, const std::string& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path canonicalFolder = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    for (const std::string& ending : kind.endings) {
        const fs::path file = folder / ResourcePath::ToFileSystem(path + ending);
        const fs::file_status status = fs::status(file, ec);
        if (status.type() == fs::file_type::not_found) continue;
        if (ec == std::errc::permission_denied)
            throw ResourceError(file, "cannot read " + ResourcePath::FromFileSystem(file) + ": " + ec.message());
        if (ec || !fs::is_regular_file(status)) continue;
        fs::path canonical = fs::canonical(file, ec);
        if (ec || !ResourcePath::IsInside(canonical, canonicalFolder)) continue;
        return Found{file, std::move(canonical)};
    }
    return std::nullopt;
}

void ValidateKind(const AssetKind& kind) {
    if (kind.name.empty()) throw std::invalid_argument("an asset kind needs a name");
    if (!kind.load) throw std::invalid_argument("asset kind \"" + kind.name + "\" has no loader");
    if (kind.endings.empty()) throw std::invalid_argument("asset kind \"" + kind.name + "\" has no file endings");
    for (const std::string& ending : kind.endings) {
        const bool ok = ending.size() >= 2 && ending[0] == '.' && ResourcePath::IsValidSegment(ending);
        if (!ok) throw std::invalid_argument("asset kind \"" + kind.name + "\" has a malformed file ending \"" + ending + "\"");
    }
}

}  // namespace

ResourcesStore& ResourcesStore::Instance() {
    static ResourcesStore store;
    return store;
}

ResourcesStore::ResourcesStore() {
    Adopt(TextAsset::Kind());
    Adopt(Texture::Kind());
    Adopt(Sprite::Kind());
    Adopt(AudioClip::Kind());
}

void ResourcesStore::SetRoot(fs::path folder) {
    m_root = folder.empty() ? fs::path() : fs::absolute(folder).lexically_normal();
    m_cache.clear();
}

void ResourcesStore::AddOverlay(fs::path folder) {
    if (folder.empty()) throw std::invalid_argument("an overlay folder needs a path");
    m_overlays.push_back(fs::absolute(folder).lexically_normal());
    m_cache.clear();
}

void ResourcesStore::ClearOverlays() {
    m_overlays.clear();
    m_cache.clear();
}

void ResourcesStore::Reset() {
    m_root.clear();
    m_overlays.clear();
    m_cache.clear();
    m_loading.clear();
}

const AssetKind& ResourcesStore::RegisterKind(AssetKind kind) {
    ValidateKind(kind);
    if (m_kinds.contains(kind.name))
        throw std::invalid_argument("asset kind \"" + kind.name + "\" is already registered");
    m_ownedKinds.push_back(std::make_unique<AssetKind>(std::move(kind)));
    Adopt(*m_ownedKinds.back());
    return *m_ownedKinds.back();
}

const AssetKind* ResourcesStore::FindKind(std::string_view name) const {
    const auto it = m_kinds.find(name);
    return it == m_kinds.end() ? nullptr : it->second;
}

void ResourcesStore::Adopt(const AssetKind& kind) { m_kinds.emplace(kind.name, &kind); }

void ResourcesStore::RequireRegistered(const AssetKind& kind) const {
    // The cache tells kinds apart by name, so an unregistered kind could pass off another's assets.
    if (FindKind(kind.name) != &kind)
        throw std::logic_error("asset kind \"" + kind.name + "\" is not registered with the resources store");
}

std::vector<fs::path> ResourcesStore::Folders() const {
    std::vector<fs::path> folders(m_overlays.rbegin(), m_overlays.rend());
    if (!m_root.empty()) folders.push_back(m_root);
    return folders;
}

std::shared_ptr<Asset> ResourcesStore::Load(const AssetKind& kind, std::string_view resourcePath) {
    RequireRegistered(kind);
    if (!ResourcePath::IsValid(resourcePath)) return nullptr;
    const std::string path(resourcePath);
    if (const auto cached = m_cache.find(CacheKey{kind.name, path}); cached != m_cache.end()) return cached->second;
    for (const fs::path& folder : Folders()) {
        if (auto found = FindInFolder(kind, path, folder)) return LoadFile(kind, path, found->file, found->canonical);
    }
    return nullptr;
}

std::vector<fs::path> ResourcesStore::CandidateFiles(const AssetKind& kind, std::string_view resourcePath) const {
    std::vector<fs::path> files;
    if (!ResourcePath::IsValid(resourcePath)) return files;
    for (const fs::path& folder : Folders())
        for (const std::string& ending : kind.endings)
            files.push_back(folder / ResourcePath::ToFileSystem(std::string(resourcePath) + ending));
    return files;
}

void ResourcesStore::Evict(const AssetKind& kind, std::string_view resourcePath) {
    m_cache.erase(CacheKey{kind.name, std::string(resourcePath)});
}

std::shared_ptr<Asset> ResourcesStore::LoadFile(const AssetKind& kind, const std::string& path, const fs::path& file,
                                                const fs::path& canonicalFile) {
    const std::string what = Describe(kind, path, file);
    CacheKey key{kind.name, path};
    // A document kind whose file refers to itself would otherwise recurse until the stack ends.
    if (!m_loading.insert(key).second) throw ResourceError(file, what + ": it refers to itself");
    struct Unmark {
        std::set<CacheKey>& loading;
        const CacheKey& key;
        ~Unmark() { loading.erase(key); }
    } unmark{m_loading, key};

    std::vector<unsigned char> bytes = ReadWholeFile(canonicalFile, file, what);
    std::shared_ptr<Asset> asset;
    try {
        asset = kind.load(file, std::move(bytes), path);
    } catch (const ResourceError&) {
        throw;  // from a load this one depends on; it names its own file already
    } catch (const std::exception& e) {
        throw ResourceError(file, what + ": " + e.what());
    }
    if (!asset) throw ResourceError(file, what + ": the loader made no asset");
    asset->SetPath(path);
    m_cache[key] = asset;
    return asset;
}

std::vector<std::shared_ptr<Asset>> ResourcesStore::LoadAll(const AssetKind& kind, std::string_view folder) {
    RequireRegistered(kind);
    if (!ResourcePath::IsValidFolder(folder)) return {};
    const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
    std::set<std::string> paths;
    for (const fs::path& base : Folders()) {
        // Listing names nothing by itself: Load below applies the rules to every file found.
        std::error_code ec;
        const fs::path dir = folder.empty() ? base : base / ResourcePath::ToFileSystem(folder);
        fs::directory_iterator entries(dir, ec);
        if (ec == std::errc::permission_denied)
            throw ResourceError(dir, "cannot list " + ResourcePath::FromFileSystem(dir) + ": " + ec.message());
        if (ec) continue;
        for (; entries != fs::directory_iterator(); entries.increment(ec)) {
            const std::string name = ResourcePath::FromFileSystem(entries->path().filename());
            for (const std::string& ending : kind.endings) {
                if (name.size() <= ending.size() || !name.ends_with(ending)) continue;
                const std::string stem = name.substr(0, name.size() - ending.size());
                if (ResourcePath::IsValidSegment(stem)) paths.insert(prefix + stem);
            }
        }
        if (ec) throw ResourceError(dir, "cannot list " + ResourcePath::FromFileSystem(dir) + ": " + ec.message());
    }
    // Load resolves each path again, so the shadowing file and the preferred ending win, and
    // entries that are folders or resolve outside the store drop out.
    std::vector<std::shared_ptr<Asset>> assets;
    for (const std::string& path : paths) {
        if (auto asset = Load(kind, path)) assets.push_back(std::move(asset));
    }
    return assets;
}

std::shared_ptr<ResourceRequest> ResourcesStore::LoadAsync(const AssetKind& kind, std::string_view resourcePath) {
    RequireRegistered(kind);
    auto request = std::make_shared<ResourceRequest>(kind, std::string(resourcePath));
    AsyncOperation::Track(request);
    return request;
}

std::shared_ptr<AsyncOperation> ResourcesStore::UnloadUnusedAssets() {
    auto op = std::make_shared<UnloadUnusedOperation>();
    AsyncOperation::Track(op);
    return op;
}

std::size_t ResourcesStore::ReleaseUnused() {
    std::size_t released = 0;
    // Releasing one asset can leave another held by nothing but the cache, so repeat until a
    // round releases nothing.
    while (true) {
        std::vector<std::shared_ptr<Asset>> dropped;
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            if (it->second.use_count() != 1) {
                ++it;
                continue;
            }
            dropped.push_back(std::move(it->second));
            it = m_cache.erase(it);
        }
        if (dropped.empty()) return released;
        released += dropped.size();
        // The assets are destroyed here, outside the walk over the cache.
    }
}

}  // namespace engine

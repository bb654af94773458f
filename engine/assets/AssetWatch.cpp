/*
 * Links file changes to asset reloads: Watch records the files that could supply an asset, and
 * EndUpdate asks the watcher what changed, then evicts and notifies each entry touched.
 */
#include "engine/assets/AssetWatch.h"

#include <exception>

#include "engine/assets/ResourcesStore.h"
#include "engine/core/ErrorBoundary.h"

namespace engine {
namespace {
AssetWatch* g_current = nullptr;
}  // namespace

AssetWatch* AssetWatch::Current() { return g_current; }
void AssetWatch::SetCurrent(AssetWatch* watch) { g_current = watch; }

AssetWatch::AssetWatch(FileWatcher::Mode mode) : m_files(mode) {}

void AssetWatch::Watch(const AssetKind& kind, const std::string& resourcePath, std::function<void()> changed) {
    // The entry keeps the address of kind, so kind must outlive this watch.
    Entry entry{&kind, resourcePath, ResourcesStore::Instance().CandidateFiles(kind, resourcePath), std::move(changed)};
    for (const std::filesystem::path& file : entry.files) m_files.Add(file);
    m_entries.push_back(std::move(entry));
}

void AssetWatch::EndUpdate() {
    const auto changed = m_files.Changed();
    if (changed.empty()) return;
    // Loops over a copy because a callback may call Watch, and growing m_entries would invalidate
    // the iteration.
    for (const Entry& entry : std::vector<Entry>(m_entries)) {
        bool touched = false;
        for (const auto& file : entry.files) touched = touched || changed.count(file) > 0;
        if (!touched) continue;
        ResourcesStore::Instance().Evict(*entry.kind, entry.path);
        // Catching per entry lets the remaining entries reload after one fails.
        try {
            entry.changed();
        } catch (const std::exception& e) {
            CaughtErrors::Record("the reload of " + entry.path, e.what());
        }
    }
}

}  // namespace engine

/*
 * Keeps a numbered history of caught errors in one store shared by the whole process. Record
 * appends an entry, drops the oldest beyond the limit, advances the total, logs, and then tells
 * the observer. Since turns those running numbers back into positions in the deque.
 */
#include "engine/core/ErrorBoundary.h"

#include <algorithm>
#include <deque>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr std::size_t kKept = 1024;

struct Store {
    std::deque<CaughtErrors::Entry> recent;
    std::size_t total = 0;
    CaughtErrors::Observer observer;
};

Store& TheStore() {
    static Store store;
    return store;
}
}  // namespace

std::size_t CaughtErrors::Count() { return TheStore().total; }

std::vector<CaughtErrors::Entry> CaughtErrors::Since(std::size_t first) {
    const Store& s = TheStore();
    // The number of the oldest kept entry: after 1030 errors it is 1030 - 1024 = 6, so Since(0)
    // starts at 6 and reads recent[0].
    const std::size_t oldest = s.total - s.recent.size();
    std::vector<Entry> out;
    for (std::size_t i = std::max(first, oldest); i < s.total; ++i) out.push_back(s.recent[i - oldest]);
    return out;
}

void CaughtErrors::Record(std::string_view where, std::string_view message) {
    Store& s = TheStore();
    s.recent.push_back({std::string(where), std::string(message)});
    if (s.recent.size() > kKept) s.recent.pop_front();
    ++s.total;
    Log::Error(std::string(message) + " (in " + std::string(where) + ")");
    if (s.observer) s.observer(s.recent.back());
}

void CaughtErrors::SetObserver(Observer observer) { TheStore().observer = std::move(observer); }

void CaughtErrors::Reset() {
    TheStore().recent.clear();
    TheStore().total = 0;
}

}  // namespace engine

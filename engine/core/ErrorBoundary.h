#pragma once
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Every call the engine makes into game code (lifecycle calls, click handlers, task steps,
// delayed calls, host messages) runs inside Guard: an exception that leaves it is written to
// the log, recorded here and counted, and ends only that call. The record is kept even while
// the log is switched off, so tests and the script runner can still see what went wrong.
class CaughtErrors {
public:
    struct Entry {
        std::string where;
        std::string message;
    };
    // Errors caught since the start (or the last Reset).
    static std::size_t Count();
    // The caught errors numbered from `first` on (0 is the first ever caught). Only the most
    // recent ones are kept, so a fault that repeats every frame cannot fill the memory.
    static std::vector<Entry> Since(std::size_t first);
    static void Record(std::string_view where, std::string_view message);
    static void Reset();

    // Called with every error recorded from now on, after the log line; an empty one stops it.
    // The desktop player shows the errors with it whatever the game's log switch says.
    using Observer = std::function<void(const Entry&)>;
    static void SetObserver(Observer observer);
};

template <class F>
bool Guard(std::string_view where, F&& fn) {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (const std::exception& e) {
        CaughtErrors::Record(where, e.what());
    } catch (...) {
        CaughtErrors::Record(where, "unknown exception");
    }
    return false;
}

}  // namespace engine

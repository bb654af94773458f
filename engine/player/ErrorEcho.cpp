/*
 * Observes caught errors for its lifetime, prints a line when it is new, counts it when it is not,
 * and reports the counts on destruction. The observer captures `this`, so the destructor unhooks
 * it before anything else.
 */
#include "engine/player/ErrorEcho.h"

#include <cstdio>

#include "engine/core/Log.h"

namespace engine {

ErrorEcho::ErrorEcho() {
    CaughtErrors::SetObserver([this](const CaughtErrors::Entry& error) { Caught(error); });
}

ErrorEcho::~ErrorEcho() {
    CaughtErrors::SetObserver({});
    for (const std::string& line : m_order) {
        const std::size_t repeats = m_repeats[line];
        if (repeats == 0) continue;
        std::fprintf(stderr, "vesk: error repeated %zu more time%s: %s\n", repeats, repeats == 1 ? "" : "s",
                     line.c_str());
    }
    std::fflush(stderr);
}

void ErrorEcho::Caught(const CaughtErrors::Entry& error) {
    const std::string line = error.message + " (in " + error.where + ")";
    // Zero means seen once: three catches of one error leave a count of 2.
    const auto [it, first] = m_repeats.try_emplace(line, 0);
    if (!first) {
        ++it->second;
        return;
    }
    m_order.push_back(line);
    if (Log::Enabled()) return;
    std::fprintf(stderr, "vesk: error: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace engine

/*
 * Filters, keeps and routes log lines through one shared state. With logging on, Write stores the
 * line, counts it, and passes it to the sink or, without one, to stderr. WrittenSince reads back
 * from a mark taken with WrittenCount, and LogCapture collects lines by installing itself as the
 * sink.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace engine {
namespace {

struct LogState {
    bool enabled = true;
    Log::Sink sink;
    std::deque<std::string> kept;
    std::size_t written = 0;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(Log::Level level, std::string_view line) {
    LogState& s = State();
    if (!s.enabled) return;
    s.kept.emplace_back(line);
    if (s.kept.size() > Log::kKeptLines) s.kept.pop_front();
    ++s.written;
    if (s.sink) {
        s.sink(level, line);
        return;
    }
    const char* prefix = level == Log::Level::Info ? "" : level == Log::Level::Error ? "error: " : "exception: ";
    // A string_view need not end in a null, so the length is passed along with the pointer.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

}  // namespace

void Log::Info(std::string_view line) { Write(Level::Info, line); }
void Log::Error(std::string_view line) { Write(Level::Error, line); }
void Log::Exception(const std::exception& e) { Write(Level::Exception, e.what()); }

bool Log::Enabled() { return State().enabled; }
void Log::SetEnabled(bool on) { State().enabled = on; }
void Log::SetSink(Sink sink) { State().sink = std::move(sink); }

std::size_t Log::WrittenCount() { return State().written; }

std::vector<std::string> Log::WrittenSince(std::size_t mark) {
    const LogState& s = State();
    // The number of the oldest kept line; a mark older than that is moved up to it, since the
    // lines between are gone.
    const std::size_t first = s.written - s.kept.size();
    std::vector<std::string> out;
    for (std::size_t i = std::max(mark, first); i < s.written; ++i) out.push_back(s.kept[i - first]);
    return out;
}

LogCapture::LogCapture() {
    Log::SetSink([this](Log::Level level, std::string_view text) { m_lines.push_back({level, std::string(text)}); });
}

// The sink captured this object's address, so it must be removed before m_lines is destroyed.
LogCapture::~LogCapture() { Log::SetSink({}); }

bool LogCapture::Contains(std::string_view text) const {
    for (const Line& l : m_lines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine

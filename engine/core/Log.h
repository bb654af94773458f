#pragma once
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine log. Lines go to standard error unless a capture sink is installed.
// One global switch turns every later line off, errors included: the games switch
// it off on their first frame, and nothing they log afterwards may appear.
class Log {
public:
    enum class Level { Info, Error, Exception };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Info(std::string_view line);
    static void Error(std::string_view line);
    static void Exception(const std::exception& e);

    static bool Enabled();
    static void SetEnabled(bool on);

    // Replaces the output (standard error) with the given sink; an empty sink restores it.
    static void SetSink(Sink sink);

    // The lines that appeared (written while the log was on), counted from the start; the
    // last kKeptLines of them are kept, for play scripts to check.
    static constexpr std::size_t kKeptLines = 1000;
    static std::size_t WrittenCount();
    static std::vector<std::string> WrittenSince(std::size_t mark);
};

// Collects log lines while it lives; for tests. Restores the earlier sink when it goes.
class LogCapture {
public:
    struct Line {
        Log::Level level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return m_lines; }
    bool Contains(std::string_view text) const;
    void Clear() { m_lines.clear(); }

private:
    std::vector<Line> m_lines;
};

}  // namespace engine

#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ErrorBoundary.h"

namespace engine {

// Shows every error the engine catches on standard error while it lives, one line per
// distinct error ("vesk: error: MESSAGE (in WHERE)"), whatever the game's log switch says:
// the games switch their log off on their first frame, and a developer must still see what
// broke. While the log is on, its own line stands for the first one. Repeats are counted, not
// printed; when it goes it prints how often each repeated error came back.
class ErrorEcho {
public:
    ErrorEcho();
    ~ErrorEcho();
    ErrorEcho(const ErrorEcho&) = delete;
    ErrorEcho& operator=(const ErrorEcho&) = delete;

private:
    void Caught(const CaughtErrors::Entry& error);

    std::map<std::string, std::size_t> m_repeats;  // by line
    std::vector<std::string> m_order;              // the lines in the order they first came
};

}  // namespace engine

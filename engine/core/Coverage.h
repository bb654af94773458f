#pragma once
#include <set>
#include <string>

namespace engine {

// What a run reached, for coverage reports: facts that game code names as one line of text
// each ("story 9f3a… node 3 1"). They are kept only while recording is on (the player's
// --coverage), which costs a look at one flag per fact otherwise, and the player merges them
// into its coverage file when the run ends.
class Coverage {
public:
    static bool Recording();
    static void SetRecording(bool on);
    // Kept while recording; a fact holds no line break.
    static void Mark(const std::string& fact);
    static const std::set<std::string>& Marked();
    // Recording off and nothing marked.
    static void Reset();
};

}  // namespace engine

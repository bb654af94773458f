/*
 * Keeps marked facts in one process-wide state made on first use; Mark drops facts while recording
 * is off, and switching recording off keeps those already marked.
 */
#include "engine/core/Coverage.h"

namespace engine {
namespace {

struct State {
    bool recording = false;
    std::set<std::string> marked;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

bool Coverage::Recording() { return S().recording; }
void Coverage::SetRecording(bool on) { S().recording = on; }

void Coverage::Mark(const std::string& fact) {
    if (S().recording) S().marked.insert(fact);
}

const std::set<std::string>& Coverage::Marked() { return S().marked; }

void Coverage::Reset() { S() = State{}; }

}  // namespace engine

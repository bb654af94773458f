#include "engine/core/Workers.h"

#include <map>
#include <utility>
#include <vector>

namespace engine::workers {
namespace {

struct Steps {
    std::map<int, Step> steps;  // in the order they were added
    int next = 1;
};

Steps& All() {
    static Steps steps;
    return steps;
}

}  // namespace

int AddStep(Step step) {
    Steps& all = All();
    const int id = all.next++;
    all.steps.emplace(id, std::move(step));
    return id;
}

void RemoveStep(int id) { All().steps.erase(id); }

bool RunSlices(std::chrono::steady_clock::duration budget) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + budget;
    for (;;) {
        bool worked = false;
        // By id, as a step may add or remove steps (its own included) while it runs.
        std::vector<int> ids;
        for (const auto& [id, step] : All().steps) ids.push_back(id);
        for (const int id : ids) {
            const auto found = All().steps.find(id);
            if (found == All().steps.end()) continue;
            const Step step = found->second;
            worked = step() || worked;
        }
        if (!worked || Clock::now() >= end) return worked;
    }
}

}  // namespace engine::workers

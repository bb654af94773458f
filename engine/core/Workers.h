#pragma once
#include <chrono>
#include <functional>

namespace engine {

// Where work done off the frame runs (the pictures made ahead, the sound decoded ahead, the
// sound device's opening). On the desktop each piece of the engine that has such work starts
// threads of its own; in the browser the program has one thread, and the same work runs there
// as slices between frames: a piece of the engine adds a step, and the frame loop runs steps
// after each frame while time is left (FrameLoop), the frame's own waits first as ever.
namespace workers {

// Whether work may run on threads of its own: true on the desktop (Workers.cpp), false in the
// browser (web/Workers.cpp).
bool Threaded();

// A step does one piece of work and says whether it did any (false: nothing to do now).
using Step = std::function<bool()>;
// Adds a step to the main loop's slices; the id removes it.
int AddStep(Step step);
void RemoveStep(int id);
// Runs the steps in turn, each at least once, and goes on while any does work and `budget`
// is not spent. Whether work may remain (some step did work in the last round).
bool RunSlices(std::chrono::steady_clock::duration budget);

}  // namespace workers
}  // namespace engine

/*
 * Passes each host call on to the embedding page's JavaScript after the recording base class has
 * noted it, and turns the page's numeric answers back into C++ results. Forward is the shared path
 * of both Call overloads. Tick stores the due time the page returns, and NextDue reads it back
 * without asking the page again.
 */
#include "engine/platform/web/PageHost.h"

#include <emscripten.h>

#include <limits>
#include <stdexcept>

// Each returns what the page's host said: 1 done (or true), 0 false, -1 no host wired up.
EM_JS(int, vesk_page_host_call, (const char* method, const char* arg, int hasArg), {
    return Module.veskPage.hostCall(UTF8ToString(method), hasArg ? UTF8ToString(arg) : undefined);
});
EM_JS(int, vesk_page_host_get_bool, (const char* field), {
    return Module.veskPage.hostGetBool(UTF8ToString(field));
});
EM_JS(double, vesk_page_host_tick, (double now), {
    return Module.veskPage.hostTick(now);
});

namespace engine::web {

PageHost::PageHost() : m_nextDue(std::numeric_limits<double>::infinity()) {}

void PageHost::Forward(const std::string& method, const std::string* arg) {
    // The flag tells a missing argument, which JavaScript sees as undefined, from an empty string.
    const int answer = vesk_page_host_call(method.c_str(), arg ? arg->c_str() : "", arg ? 1 : 0);
    if (answer < 0) throw std::runtime_error("no host activity for \"" + method + "\": the page wired up no host");
}

void PageHost::Call(const std::string& method) {
    // Recorded first, so the call is on record even when Forward throws.
    RecordingHost::Call(method);
    Forward(method, nullptr);
}

void PageHost::Call(const std::string& method, const std::string& arg) {
    RecordingHost::Call(method, arg);
    Forward(method, &arg);
}

bool PageHost::GetBool(const std::string& field) {
    const int answer = vesk_page_host_get_bool(field.c_str());
    if (answer < 0) return RecordingHost::GetBool(field);
    return answer > 0;
}

void PageHost::Tick(double unscaledNow) { m_nextDue = vesk_page_host_tick(unscaledNow); }

double PageHost::NextDue() const { return m_nextDue; }

}  // namespace engine::web

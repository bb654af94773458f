/*
 * Keeps the one process-wide inbox pointer, which it does not own.
 */
#include "engine/core/HostInbox.h"

namespace engine {
namespace {
HostInbox* g_inbox = nullptr;
}  // namespace

HostInbox* HostInbox::Current() { return g_inbox; }

void HostInbox::Set(HostInbox* inbox) { g_inbox = inbox; }

}  // namespace engine

/*
 * Wraps one inotify descriptor as the notification handle, so that a look at the watched folders
 * never has to wait for an event.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>

#include "engine/platform/FileNotify.h"

namespace engine::file_notify {
namespace {

constexpr std::uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;

}  // namespace

int Open() { return ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

void Close(int notify) { ::close(notify); }

int Watch(int notify, const std::filesystem::path& folder) { return ::inotify_add_watch(notify, folder.c_str(), kFolderEvents); }

// What the events were about does not matter: the watcher's signatures tell.
bool Drain(int notify) {
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    // Open made the descriptor non-blocking, so once the queue is empty read returns -1 and the
    // loop ends; a blocking descriptor would stop the caller here.
    while (true) {
        const ssize_t n = ::read(notify, buffer, sizeof buffer);
        if (n <= 0) return any;
        any = true;
    }
}

}  // namespace engine::file_notify

// The browser's file system (the unpacked asset packages, the data folder) sends no change
// notifications: a watcher compares the files' signatures on every look.
#include "engine/platform/FileNotify.h"

namespace engine::file_notify {

int Open() { return -1; }

void Close(int) {}

int Watch(int, const std::filesystem::path&) { return -1; }

bool Drain(int) { return false; }

}  // namespace engine::file_notify

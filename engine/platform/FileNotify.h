#pragma once
#include <filesystem>

namespace engine::file_notify {

// The platform's notification of changed files, under FileWatcher: inotify on Linux
// (FileNotifyInotify.cpp); none in the browser, whose files only the program itself changes
// (web/FileNotify.cpp), so a watcher there compares signatures on every look.

// A notification handle, or -1 where the platform has none.
int Open();
void Close(int notify);
// Watches a folder for files written, replaced, created or removed in it; the watch's id, or
// -1 when it cannot be watched.
int Watch(int notify, const std::filesystem::path& folder);
// Reads every pending event; whether there was any.
bool Drain(int notify);

}  // namespace engine::file_notify

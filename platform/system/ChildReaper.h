// The programs this process started, collected as soon as they end. A watcher thread waits on
// each child's process descriptor and takes its exit status the moment it ends, so that no ended
// program stays behind as a zombie for as long as this process runs, whether or not anything
// waits for it or looks at the process list. Only the children registered here are collected
// (each by its own id): a child that other code (a library, GLib) started keeps its status for
// whoever waits on it.
#pragma once

#include <functional>

namespace platform::sys::children {

// Runs `spawn` (which starts a program and returns its id, or -1) under the registry's lock and
// registers the new child, so that no collection can miss it. Returns what `spawn` returned.
int StartRegistered(const std::function<int()>& spawn);

// Whether `pid` is a child started here that has not been collected yet.
bool IsUncollected(int pid);

// Whether `pid` is a child started here that has been collected (the newest few hundred kept).
bool WasCollected(int pid);

// Collects the child `pid` now, waiting for its end (a no-op for one that is not a registered,
// uncollected child).
void Collect(int pid);

// Collects every registered child that has ended, at once (besides the watcher thread; the only
// way where the kernel gives no process descriptors).
void CollectEnded();

}  // namespace platform::sys::children

#pragma once
// The Windows side of the tie to a caller (platform/CallerTie.h). A thread
// that watches the input costs a process under Wine a millisecond or more
// of a launch that mostly waits for nothing, so it starts only when this
// process first waits.

namespace platform::win32 {

// Before a wait that may last (a box, a lock another launch holds, a
// process's end): from here on the caller's end is watched. Nothing unless
// this process is tied.
void WatchCallerWhileWaiting();

}  // namespace platform::win32

#pragma once
// A program run to its end on Linux (TSystemServices::RunToEnd).
#include <spawn.h>

#include "platform/Services.h"

namespace platform::posix {

// Spawn attributes for a program that lives on its own, as programs do on
// Windows: a session of its own (no controlling terminal, no hang-up when
// ours closes), and no signal mask or handling of ours. Destroy them after
// the spawn.
void InitOwnSessionAttributes(posix_spawnattr_t& AAttributes);

TRunResult RunToEnd(const TProgramRun& ARun);

}  // namespace platform::posix

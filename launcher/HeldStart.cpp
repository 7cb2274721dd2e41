/*
 * Keeps a created program on hold until it is released or abandoned.
 */
#include "launcher/HeldStart.h"

namespace Start_Kalventra {

// FHeld must stay declared before FCreated, whose initializer fills it.
THeldStart::THeldStart(const platform::TProgramStart& AStart)
    : FStart(AStart), FCreated(platform::Services().HoldProgram(AStart, FHeld)) {}

THeldStart::~THeldStart() {
  if (FHeld.Process != 0) platform::Services().AbandonProgram(FHeld);
}

platform::TStartResult THeldStart::Release() {
  if (FHeld.Process == 0) return platform::Services().StartProgram(FStart);
  const platform::THeldProgram Held = FHeld;
  // Cleared before the call, so the destructor cannot abandon a program already handed over.
  FHeld = platform::THeldProgram{};
  return platform::Services().ReleaseProgram(Held);
}

}  // namespace Start_Kalventra

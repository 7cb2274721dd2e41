#pragma once
// The planned program created before the launch writes, asks or closes
// anything, and let run only once it goes ahead: a program the system will
// not run is known while it still costs the user nothing. Where the system
// cannot hold a program, it is started at the release instead.
#include <cstdint>

#include "platform/Services.h"

namespace Start_Kalventra {

class THeldStart {
 public:
  explicit THeldStart(const platform::TProgramStart& AStart);
  // A program still held is abandoned: every way the launch ends without a
  // start passes here.
  ~THeldStart();
  THeldStart(const THeldStart&) = delete;
  THeldStart& operator=(const THeldStart&) = delete;

  // Whether the system created the program (or, where it cannot hold one,
  // has nothing to say yet), and if not, why.
  const platform::TStartResult& Created() const { return FCreated; }
  // The held program's process id, which is no running session; 0 when
  // nothing is held.
  uint32_t ProcessId() const { return FHeld.ProcessId; }
  // Lets the program run, or starts it where nothing was held. Once only.
  platform::TStartResult Release();

 private:
  platform::TProgramStart FStart;
  platform::THeldProgram FHeld;
  platform::TStartResult FCreated;
};

}  // namespace Start_Kalventra

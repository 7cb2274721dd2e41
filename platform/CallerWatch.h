#pragma once
// A process started by a caller that waits for it to end: the caller alone
// holds the writing end of its standard input, a pipe nobody writes to, and
// alone reads its standard output. Tied to that caller, the process goes
// when the caller goes, however it ended (killed too), and a program it
// holds for a start goes with it. When it waits and when it checks is the
// caller tie's rule (CallerTie.h); how is the platform's, behind this.

namespace platform {

class TCallerWatch {
 public:
  virtual ~TCallerWatch() = default;
  // Before a wait that may last: from here on the caller's end is watched,
  // and ends this process at once, with exit code 1 and no word, when it
  // comes. Watching again costs nothing.
  virtual void Watch() = 0;
  // Before a lasting effect: ends this process now, as above, when its
  // caller is gone; returns otherwise.
  virtual void Check() = 0;
};

// This process's own watch. The first call ties this process to its caller
// (standard input and output as above), for good.
TCallerWatch& CallerWatch();

}  // namespace platform

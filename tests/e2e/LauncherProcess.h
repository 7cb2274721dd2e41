#pragma once
// A launcher started and left running, so that a test can start others
// beside it, answer its question when it chooses, or kill it while it waits.
#include <cstdint>
#include <memory>
#include <optional>

#include "tests/e2e/LaunchHarness.h"

namespace e2e {

class TLauncherProcess {
 public:
  // With an answer in the request, a question is answered with it at once;
  // without one, it stays open until Answer.
  explicit TLauncherProcess(const TLaunchRequest& ARequest);
  // Killed when it still runs.
  ~TLauncherProcess();
  TLauncherProcess(const TLauncherProcess&) = delete;
  TLauncherProcess& operator=(const TLauncherProcess&) = delete;

  bool Started() const;
  // The text of the question the launcher shows (line breaks as "\n"), once
  // it shows; none when it ends first or AMilliseconds pass.
  std::optional<Text> WaitForQuestion(uint32_t AMilliseconds);
  // Answers the open question: mrYes or mrNo (platform/Services.h).
  void Answer(int AAnswer);
  // What came of it once it has ended: the exit code (-1 when it has not
  // ended within the ceiling, ChildProcess.h; it is killed then) and the
  // first message shown.
  TLaunchResult WaitForEnd();
  // Ends it at once, as a crash would.
  void Kill();
  // For a launcher tied to its caller here (TTie::CallerHere): the caller
  // goes, as a killed one would, closing its ends of the pipes.
  void CallerGoes();

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// The suite programs that launchers of this test program start from now on
// stay running until they are ended, as real ones do.
void KeepStartedProgramsRunning();

}  // namespace e2e

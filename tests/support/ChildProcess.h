#pragma once
// A program the test starts and does not wait for; ended and reaped when the
// object goes, whatever happened to it meanwhile.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

// How long a test waits for a program it started to get going or to end:
// generous, because a busy machine, or Wine starting its first program in a
// new prefix, or a machine that is emulated instruction by instruction, can
// take many seconds; a wait ends as soon as the event comes.
constexpr uint32_t ProgramCeilingMilliseconds = 180000;

class TChildProcess {
 public:
  // AArgument is the program's one argument (UTF-8 on Windows), as it gets it.
  TChildProcess(const std::filesystem::path& AProgram, const std::string& AArgument);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const;
  uint32_t Id() const;
  // Waits up to AMilliseconds for the program to end; true when it has.
  bool WaitForEnd(uint32_t AMilliseconds = ProgramCeilingMilliseconds);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// Waits until a program makes APath, woken by the file system's change
// notices on its folder; false after the ceiling.
bool WaitForFile(const std::filesystem::path& APath, uint32_t AMilliseconds = ProgramCeilingMilliseconds);

// Waits for a session helper's ready file, "<program>.ready"; false after
// the ceiling.
bool WaitUntilReady(const std::filesystem::path& AProgram, uint32_t AMilliseconds = ProgramCeilingMilliseconds);

// The ready file of a session helper.
std::filesystem::path ReadyFileOf(const std::filesystem::path& AProgram);

}  // namespace testing_support

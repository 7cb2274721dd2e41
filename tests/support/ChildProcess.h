#pragma once
// A program the test starts and does not wait for; ended and reaped when the
// object goes, whatever happened to it meanwhile.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

class TChildProcess {
 public:
  TChildProcess(const std::filesystem::path& AProgram, const std::string& AArgument);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const;
  uint32_t Id() const;
  // Waits up to AMilliseconds for the program to end; true when it has.
  bool WaitForEnd(uint32_t AMilliseconds);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// Waits for a session helper's ready file; false after ten seconds.
bool WaitUntilReady(const std::filesystem::path& AProgram);

}  // namespace testing_support

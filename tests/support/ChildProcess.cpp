#include "tests/support/ChildProcess.h"

#include <chrono>
#include <thread>

namespace testing_support {

bool WaitUntilReady(const std::filesystem::path& AProgram) {
  std::filesystem::path Ready = AProgram;
  Ready += ".ready";
  for (int I = 0; I < 1000; ++I) {
    if (std::filesystem::exists(Ready)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace testing_support

#include "tests/support/ChildProcess.h"

namespace testing_support {

std::filesystem::path ReadyFileOf(const std::filesystem::path& AProgram) {
  std::filesystem::path Ready = AProgram;
  Ready += ".ready";
  return Ready;
}

}  // namespace testing_support

/*
 * Names a helper's ready file and waits for it through WaitForFile.
 */
#include "tests/support/ChildProcess.h"

namespace testing_support {

std::filesystem::path ReadyFileOf(const std::filesystem::path& AProgram) {
  std::filesystem::path Ready = AProgram;
  // Appended, not replacing the extension: helper.exe gives helper.exe.ready.
  Ready += ".ready";
  return Ready;
}

bool WaitUntilReady(const std::filesystem::path& AProgram, uint32_t AMilliseconds) {
  return WaitForFile(ReadyFileOf(AProgram), AMilliseconds);
}

}  // namespace testing_support

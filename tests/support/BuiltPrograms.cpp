/*
 * Finds programs beside the running test program and copies the session helper to where a test
 * wants it.
 */
#include "tests/support/BuiltPrograms.h"

#include "platform/OwnProcess.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace testing_support {

fs::path BuiltProgram(const std::string& AName) {
  const fs::path Self = ToPath(platform::ExecutablePath());
  // With tests.exe running, "SessionHelper" becomes SessionHelper.exe; where programs have no
  // extension, nothing is added.
  return Self.parent_path() / (AName + Self.extension().string());
}

fs::path SessionProgram(const fs::path& AFolder, const std::string& AName) {
  fs::create_directories(AFolder);
  fs::copy_file(BuiltProgram("SessionHelper"), AFolder / AName, fs::copy_options::overwrite_existing);
  return AFolder / AName;
}

}  // namespace testing_support

/*
 * Loads a fuzz target's kept inputs into memory from beside the running program.
 */
#include "fuzz/KeptInputs.h"

#include <filesystem>

#include "platform/OwnProcess.h"
#include "tests/support/TestFiles.h"

std::vector<std::pair<std::string, std::string>> KeptInputs(const std::string& ATarget) {
  const auto Folder = testing_support::ToPath(platform::ExecutablePath()).parent_path() / "testdata" / "fuzz" / ATarget;
  std::vector<std::pair<std::string, std::string>> Result;
  // Given an error code, the iterator becomes the end iterator instead of throwing, so a missing
  // folder yields an empty list.
  std::error_code Missing;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder, Missing))
    Result.emplace_back(Entry.path().filename().string(), testing_support::ReadFileBytes(Entry.path()));
  return Result;
}

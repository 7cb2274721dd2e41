// The Paradox reader's kept fuzz inputs, seeds and reproducers, read again.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/ParadoxRun.h"
#include "platform/Platform.h"
#include "tests/support/TestFiles.h"

TEST(ParadoxFuzzRegressions, KeptInputsRunCleanly) {
  const auto Folder = testing_support::ToPath(platform::ExecutablePath()).parent_path() / "testdata" / "fuzz" / "paradox";
  int Count = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
    const std::string Input = testing_support::ReadFileBytes(Entry.path());
    RunParadoxTable(reinterpret_cast<const uint8_t*>(Input.data()), Input.size());
    ++Count;
  }
  EXPECT_GT(Count, 0) << "no inputs in " << Folder.string();
}

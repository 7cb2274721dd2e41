// Every input the text-decoding fuzzer has stopped on, and its seeds, read again.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/TextDecodingScript.h"
#include "platform/Platform.h"
#include "tests/support/TestFiles.h"

TEST(TextDecodingFuzzRegressions, KeptInputsKeepTheDecodersPromises) {
  const auto Folder =
      testing_support::ToPath(platform::ExecutablePath()).parent_path() / "testdata" / "fuzz" / "textdecoding";
  int Count = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
    const std::string Input = testing_support::ReadFileBytes(Entry.path());
    EXPECT_TRUE(RunTextDecoding(reinterpret_cast<const uint8_t*>(Input.data()), Input.size()))
        << Entry.path().filename().string();
    ++Count;
  }
  EXPECT_GT(Count, 0) << "no inputs in " << Folder.string();
}

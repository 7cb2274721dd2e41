/*
 * Checks the search for shared data from programs at different depths below a prefix; only the
 * data file is created, as the program's path is used as text alone.
 */
#include "platform/InstallLayout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::ToText;

TEST(InstallLayout, SharedDataIsFoundForAProgramInBinOrInAFolderOfItsOwnUnderLib) {
  testing_support::TTempFolder Prefix;
  const fs::path Data = Prefix.Path() / "share" / "kalventra-launcher" / "data.txt";
  fs::create_directories(Data.parent_path());
  testing_support::WriteFileBytes(Data, "x");
  const Text Relative = ToText(fs::path("kalventra-launcher") / "data.txt");
  // From bin the prefix is one folder up; from lib/kalventra-launcher it is two, after lib itself
  // has been tried.
  for (const fs::path& Program : {Prefix.Path() / "bin" / "Start_Kalventra",
                                  Prefix.Path() / "lib" / "kalventra-launcher" / "Start_Kalventra"})
    EXPECT_EQ(platform::SharedDataFile(ToText(Program), Relative), ToText(Data)) << Program;
  // Two levels at most, and only a file that is there.
  EXPECT_EQ(platform::SharedDataFile(ToText(Prefix.Path() / "a" / "b" / "c" / "Start_Kalventra"), Relative), u"");
  // The prefix is right here, but the file is missing.
  EXPECT_EQ(platform::SharedDataFile(ToText(Prefix.Path() / "bin" / "Start_Kalventra"), u"none"), u"");
}

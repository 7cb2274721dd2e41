/*
 * Runs the identifier table against real files in temporary folders: which contents count as a
 * version, how the name is matched, when an earlier answer is reused, and what happens when the
 * file cannot be read.
 */
#include "projectid/DBBIN_ID.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "tests/support/FileLock.h"
#include "tests/support/TestFiles.h"

using testing_support::TTempFolder;
using testing_support::WriteFileBytes;

TEST(IdTable, ReadsTheVersionFromTheFirstFourBytes) {
  struct Case {
    const char* Name;
    std::optional<std::string> Content;  // none: no DBID.BIN
    bool Exists;
    int32_t Version;
  };
  // The bytes are little-endian: 0E 04 00 00 is 0x040E, which is 1024 + 14 = 1038. The explicit
  // lengths keep the zero bytes, at which a plain literal would end.
  const std::vector<Case> Cases = {
      {"version and more", std::string("\x0E\x04\x00\x00garbage", 11), true, 1038},
      {"exactly four bytes", std::string("\x06\x04\x00\x00", 4), true, 1030},
      {"zero", std::string(4, '\0'), true, 0},
      {"negative", std::string("\xFF\xFF\xFF\xFF", 4), true, -1},
      {"three bytes", std::string("\x0E\x04\x00", 3), false, 0},
      {"empty", std::string(), false, 0},
      {"missing", std::nullopt, false, 0},
  };
  for (const Case& C : Cases) {
    TTempFolder Folder;
    if (C.Content) WriteFileBytes(Folder.Path() / "DBID.BIN", *C.Content);
    TIdTable Table(testing_support::ToText(Folder.Path()));
    EXPECT_EQ(Table.Exists(), C.Exists) << C.Name;
    // The version is compared only where one was read.
    if (C.Exists) {
      EXPECT_EQ(Table.Version(), C.Version) << C.Name;
    }
    EXPECT_FALSE(Table.Paradox()) << C.Name;
  }
}

TEST(IdTable, TheFolderMayEndWithADelimiterOrNot) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "DBID.BIN", std::string("\x10\x04\x00\x00", 4));
  TIdTable Without(testing_support::ToText(Folder.Path()));
  // Joining with an empty name appends the delimiter to the path.
  TIdTable With(testing_support::ToText(Folder.Path() / ""));
  EXPECT_TRUE(Without.Exists());
  EXPECT_TRUE(With.Exists());
  // 10 04 00 00 is 0x0410, or 1024 + 16.
  EXPECT_EQ(With.Version(), 1040);
}

TEST(IdTable, AFolderNamedDbidBinIsNoIdentifier) {
  TTempFolder Folder;
  // The name matches but it is a directory, so the answer must be false without an exception.
  std::filesystem::create_directory(Folder.Path() / "DBID.BIN");
  TIdTable Table(testing_support::ToText(Folder.Path()));
  EXPECT_FALSE(Table.Exists());
}

TEST(IdTable, AnIdentifierSpeltInLowerCaseIsFound) {
  TTempFolder Folder;
  // Matters where file names are case-sensitive; elsewhere the lookup finds it anyway.
  WriteFileBytes(Folder.Path() / "dbid.bin", std::string("\x0E\x04\x00\x00", 4));
  TIdTable Table(testing_support::ToText(Folder.Path()));
  EXPECT_TRUE(Table.Exists());
  EXPECT_EQ(Table.Version(), 1038);
}

TEST(IdTable, ASecondExistsAnswersFromTheFirstWhileTheFileIsThere) {
  TTempFolder Folder;
  const auto File = Folder.Path() / "DBID.BIN";
  WriteFileBytes(File, std::string("\x0E\x04\x00\x00", 4));
  TIdTable Table(testing_support::ToText(Folder.Path()));
  ASSERT_TRUE(Table.Exists());
  // The new content would read as 1, so the 1038 below proves that the file was not read again.
  WriteFileBytes(File, std::string("\x01\x00\x00\x00", 4));
  EXPECT_TRUE(Table.Exists());
  EXPECT_EQ(Table.Version(), 1038);
  // Once the file is gone the answer is worked out afresh.
  std::filesystem::remove(File);
  EXPECT_FALSE(Table.Exists());
}

TEST(IdTable, AFileBeingWrittenByAnotherProgramIsNoIdentifier) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "DBID.BIN", std::string("\x0E\x04\x00\x00", 4));
  // Keeps the file held for the rest of the test, so the read fails although the file exists.
  testing_support::THeldForWriting Writer(Folder / u"DBID.BIN");
  ASSERT_TRUE(Writer.Held());
  TIdTable Table(testing_support::ToText(Folder.Path()));
  EXPECT_FALSE(Table.Exists());
}

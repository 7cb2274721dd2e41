/*
 * Runs TIdTable against real folders: a test puts identifier files into a temporary folder, builds
 * a table on its path and checks what Exists answers. Version and Paradox are looked at after
 * Exists, because the table works out its answer there. DBID.BIN gives the version in its first
 * four bytes; DBID.DB, a Paradox table with a DBVRS field, is the fallback behind it. Two of the
 * tests hold a file open for writing, to show that an unreadable source ends the search.
 */
#include "projectid/ProjectIdentifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "tests/support/FileLock.h"
#include "tests/support/FileMarks.h"
#include "tests/support/ParadoxTables.h"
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
  // The bytes are little-endian: 0E 04 00 00 is 0x040E, or 1038, and 06 04 00 00 is 0x0406, or
  // 1030. The literals carry their length because a std::string built from a bare literal would
  // stop at the first zero byte.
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
    // The version of a row that finds nothing is not compared, so the 0 in those rows is a filler.
    if (C.Exists) {
      EXPECT_EQ(Table.Version(), C.Version) << C.Name;
    }
    EXPECT_FALSE(Table.Paradox()) << C.Name;
  }
}

// Sparse files: gigabytes on paper, a few blocks on disk. The version needs
// four bytes, and a file whose size does not fit in memory still has them.
TEST(IdTable, AHugeIdentifierGivesItsFirstFourBytes) {
  // 2 GiB is one more than the largest int32_t, and 5 GiB no longer fits in 32 bits at all, so a
  // size kept in either width would go wrong here.
  for (const uintmax_t Size : {uintmax_t{2} << 30, uintmax_t{5} << 30}) {
    TTempFolder Folder;
    const auto File = Folder.Path() / "DBID.BIN";
    WriteFileBytes(File, std::string("\x06\x04\x00\x00", 4));
    // The four version bytes are written first and must survive the growth. If the size cannot be
    // set, the test ends here instead of passing on a small file.
    ASSERT_TRUE(testing_support::SetSparseSize(File, Size)) << Size;
    TIdTable Table(testing_support::ToText(Folder.Path()));
    EXPECT_TRUE(Table.Exists()) << Size;
    EXPECT_EQ(Table.Version(), 1030) << Size;
  }
}

TEST(IdTable, TheFolderMayEndWithADelimiterOrNot) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "DBID.BIN", std::string("\x10\x04\x00\x00", 4));
  TIdTable Without(testing_support::ToText(Folder.Path()));
  // Appending an empty component to a filesystem path adds a trailing separator, so both tables
  // name the same folder.
  TIdTable With(testing_support::ToText(Folder.Path() / ""));
  EXPECT_TRUE(Without.Exists());
  EXPECT_TRUE(With.Exists());
  EXPECT_EQ(With.Version(), 1040);
}

TEST(IdTable, AFolderNamedDbidBinIsNoIdentifier) {
  TTempFolder Folder;
  // The name matches, but a directory has no bytes to read a version from.
  std::filesystem::create_directory(Folder.Path() / "DBID.BIN");
  TIdTable Table(testing_support::ToText(Folder.Path()));
  EXPECT_FALSE(Table.Exists());
}

TEST(IdTable, AnIdentifierSpeltInLowerCaseIsFound) {
  TTempFolder Folder;
  // On a case-sensitive file system this is a different name from DBID.BIN, so the lookup has to
  // compare names without regard to case.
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
  // The file now says 1. Getting 1038 below shows that the second Exists did not read it again.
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
  // The hold lasts until the end of the test, so Exists meets it. It is asserted because the file
  // is otherwise a good identifier with version 1038.
  testing_support::THeldForWriting Writer(Folder / u"DBID.BIN");
  ASSERT_TRUE(Writer.Held());
  TIdTable Table(testing_support::ToText(Folder.Path()));
  EXPECT_FALSE(Table.Exists());
}

namespace {
// A table of two fields: a name 10 bytes wide and a version field of four bytes, whose type and
// name the caller may change to build tables that do not fit.
std::string DbidTable(const std::string& AFieldName, const std::vector<std::string>& ARecords, uint8_t AType = 4) {
  return testing_support::BuildParadoxTable({{1, 10, "DBNAME"}, {AType, 4, AFieldName}}, ARecords);
}
// The values follow the field order of DbidTable, so AVersion has to fill the four-byte field
// exactly.
std::string Row(const std::string& AVersion) { return testing_support::EncodeAlpha("Harbour", 10) + AVersion; }
}  // namespace

TEST(IdTableParadox, TheFallbackReadsDbvrsWhenDbidBinGivesNoVersion) {
  struct Case {
    const char* Name;
    std::optional<std::string> Bin;  // none: no DBID.BIN
    std::optional<std::string> Db;   // none: no DBID.DB
    bool Exists;
    int32_t Version;
    bool Paradox;
  };
  using testing_support::EncodeLong;
  // The DBVRS field decides: with it, a table without records or with a value that does not
  // convert still counts, as version 0; without it there is no identifier. A DBID.BIN of three
  // bytes falls through to the table and gives 1016, while a full one ends the search with 1038.
  const std::vector<Case> Cases = {
      {"only DBID.DB", std::nullopt, DbidTable("DBVRS", {Row(EncodeLong(1020))}), true, 1020, true},
      {"field name in lower case", std::nullopt, DbidTable("dbvrs", {Row(EncodeLong(1020))}), true, 1020, true},
      {"short DBID.BIN beside it", std::string("\x01\x02\x03", 3), DbidTable("DBVRS", {Row(EncodeLong(1016))}), true,
       1016, true},
      {"DBID.BIN wins", std::string("\x0E\x04\x00\x00", 4), DbidTable("DBVRS", {Row(EncodeLong(1016))}), true, 1038,
       false},
      {"no records", std::nullopt, DbidTable("DBVRS", {}), true, 0, true},
      {"value that does not convert", std::nullopt, DbidTable("DBVRS", {Row("abcd")}, 2), true, 0, true},
      {"Alpha holding a number", std::nullopt,
       testing_support::BuildParadoxTable({{1, 8, "DBVRS"}}, {testing_support::EncodeAlpha("1019", 8)}), true, 1019,
       true},
      {"no DBVRS field", std::nullopt, DbidTable("OTHER", {Row(EncodeLong(1020))}), false, 0, false},
      {"empty DBID.DB", std::nullopt, std::string(), false, 0, false},
      {"neither file", std::nullopt, std::nullopt, false, 0, false},
  };
  for (const Case& C : Cases) {
    TTempFolder Folder;
    if (C.Bin) WriteFileBytes(Folder.Path() / "DBID.BIN", *C.Bin);
    // An empty string still creates the file, which keeps the empty DBID.DB apart from the row
    // with neither file.
    if (C.Db) WriteFileBytes(Folder.Path() / "DBID.DB", *C.Db);
    TIdTable Table(testing_support::ToText(Folder.Path()));
    EXPECT_EQ(Table.Exists(), C.Exists) << C.Name;
    if (C.Exists) {
      EXPECT_EQ(Table.Version(), C.Version) << C.Name;
    }
    EXPECT_EQ(Table.Paradox(), C.Paradox) << C.Name;
  }
}

TEST(IdTableParadox, ATableBeingWrittenGivesNoVersionAndAnUnreadableBinNoFallback) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "DBID.DB", DbidTable("DBVRS", {Row(testing_support::EncodeLong(1020))}));
  {
    // The writer lives in this inner block, so its hold on DBID.DB is over before the second half
    // begins.
    testing_support::THeldForWriting Writer(Folder / u"DBID.DB");
    ASSERT_TRUE(Writer.Held());
    TIdTable Table(testing_support::ToText(Folder.Path()));
    EXPECT_FALSE(Table.Exists());
  }
  // Two bytes are too few for a version and, if readable, would lead on to the 1020 in DBID.DB.
  // Held by a writer, the file cannot be read, and the search stops there.
  WriteFileBytes(Folder.Path() / "DBID.BIN", "ab");
  testing_support::THeldForWriting Writer(Folder / u"DBID.BIN");
  ASSERT_TRUE(Writer.Held());
  TIdTable Table(testing_support::ToText(Folder.Path()));
  EXPECT_FALSE(Table.Exists());
  EXPECT_FALSE(Table.Paradox());
}

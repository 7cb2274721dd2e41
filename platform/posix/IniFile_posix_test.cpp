#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/IniFile.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TTempFolder;
using testing_support::WriteFileBytes;

namespace {

std::string Utf16Le(std::u16string_view AText) {
  std::string Result = "\xFF\xFE";
  for (const char16_t C : AText) Result += std::string{static_cast<char>(C & 0xFF), static_cast<char>(C >> 8)};
  return Result;
}

bool Write(const fs::path& AFile, const Text& AValue = u"D:\\P\\") {
  platform::TProfileWrite Write;
  return platform::WriteIniValue(testing_support::ToText(AFile), u"Directories", u"DatabaseDir", AValue, Write);
}

size_t EntriesIn(const fs::path& AFolder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(AFolder), fs::directory_iterator()));
}

}  // namespace

TEST(PosixIniWriter, EditsOnlyWhatItMust) {
  struct Case {
    const char* Name;
    std::optional<std::string> Start;
    std::string Expected;
  };
  const std::vector<Case> Cases = {
      {"missing", std::nullopt, "[Directories]\r\nDatabaseDir=D:\\P\\\r\n"},
      {"empty", "", "[Directories]\r\nDatabaseDir=D:\\P\\\r\n"},
      {"no section, no final line end", "[Other]\r\na=1", "[Other]\r\na=1\r\n[Directories]\r\nDatabaseDir=D:\\P\\\r\n"},
      {"section and key in other case, odd spacing",
       "; keep me\r\n\r\n[ directories ]\r\n  databasedir = old \r\nz = 9\r\n",
       "; keep me\r\n\r\n[ directories ]\r\ndatabasedir=D:\\P\\\r\nz = 9\r\n"},
      {"key twice, first wins", "[Directories]\r\nDatabaseDir=one\r\nDatabaseDir=two\r\n",
       "[Directories]\r\nDatabaseDir=D:\\P\\\r\nDatabaseDir=two\r\n"},
      {"section twice, first wins", "[Directories]\r\na=1\r\n\r\n[Directories]\r\nDatabaseDir=two\r\n",
       "[Directories]\r\na=1\r\nDatabaseDir=D:\\P\\\r\n\r\n[Directories]\r\nDatabaseDir=two\r\n"},
      {"new key at the section's end", "[Directories]\r\na=1\r\n; note\r\n\r\n[Last]\r\nc=3",
       "[Directories]\r\na=1\r\n; note\r\nDatabaseDir=D:\\P\\\r\n\r\n[Last]\r\nc=3"},
      {"LF file keeps LF", "[Other]\na=1\n\n[Directories]\nb=2", "[Other]\na=1\n\n[Directories]\nb=2\nDatabaseDir=D:\\P\\\n"},
      {"UTF-16 stays UTF-16", Utf16Le(u"[Directories]\r\nDatabaseDir=\u00C4\r\n"),
       Utf16Le(u"[Directories]\r\nDatabaseDir=D:\\P\\\r\n")},
      {"odd lines kept byte for byte", "garbage \xFF\r\n[Directories]\r\nnoequals\r\n",
       "garbage \xFF\r\n[Directories]\r\nnoequals\r\nDatabaseDir=D:\\P\\\r\n"},
  };
  for (const Case& C : Cases) {
    TTempFolder Folder;
    const fs::path File = Folder.Path() / "SONDRAVE.INI";
    if (C.Start) WriteFileBytes(File, *C.Start);
    ASSERT_TRUE(Write(File)) << C.Name;
    EXPECT_EQ(ReadFileBytes(File), C.Expected) << C.Name;
    EXPECT_EQ(EntriesIn(Folder.Path()), 1u) << C.Name << ": a temporary file was left";
  }
}

TEST(PosixIniWriter, RefusesWhatItMustNotWrite) {
  TTempFolder Folder;
  const fs::path File = Folder.Path() / "SONDRAVE.INI";
  WriteFileBytes(File, "[Directories]\r\nDatabaseDir=old\r\n");
  for (const Text& Value : {Text(u"D:\\P\r\n[Evil]"), Text(u"a\nb"), Text(u"a\0b", 3)})
    EXPECT_FALSE(Write(File, Value));
  // Read-only: no owner write bit, which root obeys here too.
  fs::permissions(File, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(Write(File));
  fs::permissions(File, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFileBytes(File), "[Directories]\r\nDatabaseDir=old\r\n");

  fs::create_directory(Folder.Path() / "folder.ini");
  EXPECT_FALSE(Write(Folder.Path() / "folder.ini"));
  EXPECT_FALSE(Write(Folder.Path() / "missing folder" / "SONDRAVE.INI"));
}

TEST(PosixIniWriter, AFailedWriteLeavesTheOldFileWhole) {
  TTempFolder Folder;
  const fs::path File = Folder.Path() / "SONDRAVE.INI";
  const std::string Old = "[Directories]\r\nDatabaseDir=x\r\n";
  WriteFileBytes(File, Old);
  // A file size limit makes the new content fail to be written, as a full
  // disk would; root obeys it.
  const auto Previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Saved;
  ::getrlimit(RLIMIT_FSIZE, &Saved);
  rlimit Small = Saved;
  Small.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &Small);
  const bool Written = Write(File, Text(200, u'p'));
  ::setrlimit(RLIMIT_FSIZE, &Saved);
  std::signal(SIGXFSZ, Previous);
  EXPECT_FALSE(Written);
  EXPECT_EQ(ReadFileBytes(File), Old);
  EXPECT_EQ(EntriesIn(Folder.Path()), 1u);
}

TEST(PosixIniWriter, KeepsTheFilesPermissionsAndWritesThroughLinks) {
  TTempFolder Folder;
  const fs::path Target = Folder.Path() / "real.ini";
  WriteFileBytes(Target, "");
  fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(Target, Folder.Path() / "SONDRAVE.INI");
  ASSERT_TRUE(Write(Folder.Path() / "SONDRAVE.INI"));
  EXPECT_TRUE(fs::is_symlink(Folder.Path() / "SONDRAVE.INI"));
  EXPECT_EQ(ReadFileBytes(Target), "[Directories]\r\nDatabaseDir=D:\\P\\\r\n");
  EXPECT_EQ(fs::status(Target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

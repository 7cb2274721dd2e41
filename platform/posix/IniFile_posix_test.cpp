/*
 * Checks WriteIniValue on real files in a temporary folder: what it refuses, what a failed write
 * leaves behind and what a replaced file keeps. The tests write one fixed key through a shared
 * helper, then compare the file's bytes, as the result alone would not show a damaged file.
 */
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

bool Write(const fs::path& AFile, const Text& AValue = u"D:\\P\\") {
  platform::TProfileWrite Write;
  return platform::WriteIniValue(testing_support::ToText(AFile), u"Directories", u"DatabaseDir", AValue, Write);
}

size_t EntriesIn(const fs::path& AFolder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(AFolder), fs::directory_iterator()));
}

}  // namespace

TEST(PosixIniWriter, RefusesWhatItMustNotWrite) {
  TTempFolder Folder;
  const fs::path File = Folder.Path() / "SONDRAVE.INI";
  WriteFileBytes(File, "[Directories]\r\nDatabaseDir=old\r\n");
  // A line break would let the value add lines of its own, here a section. The length 3 keeps the
  // text from ending at its zero as a plain "a".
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
  // Eight bytes go into the temporary file, then the next write fails. With SIGXFSZ ignored that
  // is an error; otherwise the signal would end the test program.
  Small.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &Small);
  const bool Written = Write(File, Text(200, u'p'));
  ::setrlimit(RLIMIT_FSIZE, &Saved);
  std::signal(SIGXFSZ, Previous);
  EXPECT_FALSE(Written);
  EXPECT_EQ(ReadFileBytes(File), Old);
  // Only the old file: the temporary one beside it was removed.
  EXPECT_EQ(EntriesIn(Folder.Path()), 1u);
}

TEST(PosixIniWriter, KeepsTheFilesPermissionsAndWritesThroughLinks) {
  TTempFolder Folder;
  const fs::path Target = Folder.Path() / "real.ini";
  WriteFileBytes(Target, "");
  fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(Target, Folder.Path() / "SONDRAVE.INI");
  ASSERT_TRUE(Write(Folder.Path() / "SONDRAVE.INI"));
  // Renaming onto the link's own path would put a regular file in its place, so the link is
  // resolved first.
  EXPECT_TRUE(fs::is_symlink(Folder.Path() / "SONDRAVE.INI"));
  EXPECT_EQ(ReadFileBytes(Target), "[Directories]\r\nDatabaseDir=D:\\P\\\r\n");
  EXPECT_EQ(fs::status(Target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

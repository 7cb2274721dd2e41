#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/Exceptions.h"
#include "platform/AnsiCodePage.h"
#include "platform/Files.h"
#include "platform/Services.h"
#include "tests/support/TestFiles.h"

using testing_support::TTempFolder;
using testing_support::WriteFileBytes;

TEST(PosixFiles, AFileLockedByAWriterCannotBeOpened) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "DBID.BIN", "abcd");
  const std::string Native = (Folder.Path() / "DBID.BIN").string();
  const int Writer = ::open(Native.c_str(), O_RDWR);
  ASSERT_GE(Writer, 0);
  ASSERT_EQ(::flock(Writer, LOCK_EX | LOCK_NB), 0);
  EXPECT_THROW(platform::OpenFileForReading(Folder / u"DBID.BIN"), EFOpenError);
  ::flock(Writer, LOCK_UN);
  EXPECT_NO_THROW(platform::OpenFileForReading(Folder / u"DBID.BIN"));
  ::close(Writer);
}

TEST(PosixFiles, AReaderKeepsWritersOut) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "f", "abcd");
  const auto Reader = platform::OpenFileForReading(Folder / u"f");
  const int Writer = ::open((Folder.Path() / "f").c_str(), O_RDWR);
  ASSERT_GE(Writer, 0);
  EXPECT_NE(::flock(Writer, LOCK_EX | LOCK_NB), 0);
  ::close(Writer);
}

// A FIFO is there (so a settings file of that kind ends in the open's
// error, as on Windows), and its open fails at once instead of waiting for
// a writer.
TEST(PosixFiles, AFifoExistsAndIsRefusedWithoutBlocking) {
  TTempFolder Folder;
  ASSERT_EQ(::mkfifo((Folder.Path() / "DBID.BIN").c_str(), 0600), 0);
  EXPECT_TRUE(platform::FileExists(Folder / u"DBID.BIN"));
  EXPECT_THROW(platform::OpenFileForReading(Folder / u"DBID.BIN"), EFOpenError);
}

TEST(PosixFiles, MatchFileNameCaseFindsAnotherSpelling) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "dbid.Bin", "x");
  EXPECT_EQ(platform::MatchFileNameCase(Folder / u"DBID.BIN"), Folder / u"dbid.Bin");
  EXPECT_EQ(platform::MatchFileNameCase(Folder / u"DBID.DB"), Folder / u"DBID.DB");
  // The exact spelling wins when it is there.
  WriteFileBytes(Folder.Path() / "DBID.BIN", "x");
  EXPECT_EQ(platform::MatchFileNameCase(Folder / u"DBID.BIN"), Folder / u"DBID.BIN");
  EXPECT_EQ(platform::MatchFileNameCase(Folder / u"gone/DBID.BIN"), Folder / u"gone/DBID.BIN");
}

TEST(PosixFiles, AnsiIsUtf8WhenValidElseWindows1252) {
  EXPECT_EQ(platform::AnsiToText("\xC3\x84"), u"\u00C4");
  EXPECT_EQ(platform::AnsiToText("\xC4\x41\x80"), u"\u00C4A\u20AC");
}

// The user's configuration folder stands in for the Windows folder: XDG_CONFIG_HOME when
// it is an absolute path, which the XDG rules ask for; otherwise the home's
// .config.
TEST(PosixFiles, ARelativeConfigurationHomeIsIgnored) {
  const char* SavedConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string Restore = SavedConfig ? SavedConfig : "";
  const char* Home = std::getenv("HOME");
  ASSERT_NE(Home, nullptr);
  struct Case {
    const char* Value;
    std::string Expected;
  };
  const Case Cases[] = {
      {"/nonexistent/config", "/nonexistent/config"},
      {"relative/config", std::string(Home) + "/.config"},
      {"", std::string(Home) + "/.config"},
  };
  for (const Case& C : Cases) {
    ::setenv("XDG_CONFIG_HOME", C.Value, 1);
    char16_t Folder[4096];
    const uint32_t Length = platform::Services().ReadWindowsFolder(Folder, 4096);
    EXPECT_EQ(TextToUtf8(Text(Folder, Length)), C.Expected) << C.Value;
  }
  if (SavedConfig)
    ::setenv("XDG_CONFIG_HOME", Restore.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

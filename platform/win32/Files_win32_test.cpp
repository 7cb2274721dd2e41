/*
 * Checks against the real Windows calls which files can be opened for reading and what a reader's
 * share mode keeps out, then how names match and how a non-ASCII byte decodes. The tests that need
 * files make them in a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "platform/AnsiCodePage.h"
#include "platform/Files.h"
#include "platform/win32/WindowsSupport.h"
#include "tests/support/TestFiles.h"

using platform::win32::TScopedHandle;
using platform::win32::Wide;
using testing_support::TTempFolder;
using testing_support::WriteFileBytes;

TEST(Win32Files, AFileHeldOpenForWritingCannotBeOpened) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "DBID.BIN", "abcd");
  {
    // The writer shares reading and writing, so the refusal comes from the reader's side: it
    // shares reading only, which conflicts with the write access already granted.
    TScopedHandle Writer(::CreateFileW(Wide(Folder / u"DBID.BIN"), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(Writer.IsValid());
    EXPECT_THROW(platform::OpenFileForReading(Folder / u"DBID.BIN"), EFOpenError);
  }
  // Writer is closed at the block's end, so this shows that its handle alone caused the refusal.
  EXPECT_NO_THROW(platform::OpenFileForReading(Folder / u"DBID.BIN"));
}

TEST(Win32Files, AReaderKeepsWritersOut) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "f", "abcd");
  // Reader has to live until the check, as its share mode lasts only as long as its handle.
  const auto Reader = platform::OpenFileForReading(Folder / u"f");
  TScopedHandle Writer(::CreateFileW(Wide(Folder / u"f"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(Writer.IsValid());
  // Pins the failure to the share mode; a missing file would fail the open too.
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

// What is no disk file (a pipe nobody writes to, a device) is refused at
// once rather than read.
TEST(Win32Files, APipeOrADeviceIsRefusedWithoutBlocking) {
  const Text Pipe = u"\\\\.\\pipe\\kalventra-test-" + IntToText(::GetCurrentProcessId());
  // This end only sends and nothing is written to it, so a client could connect for reading and
  // then wait without end.
  TScopedHandle Server(::CreateNamedPipeW(Wide(Pipe), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0,
                                          nullptr));
  ASSERT_TRUE(Server.IsValid());
  for (const Text& Path : {Pipe, Text(u"NUL")})
    EXPECT_THROW(platform::OpenFileForReading(Path), EFOpenError) << TextToUtf8(Path);
}

TEST(Win32Files, NamesMatchWhateverTheirCase) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "DBID.DB", "x");
  EXPECT_TRUE(platform::FileExists(platform::MatchFileNameCase(Folder / u"DBID.db")));
}

TEST(Win32Files, AnsiCodePageDecodesHighBytes) {
  // The ANSI code page of the test prefix decides the character; it is not ASCII.
  const Text Decoded = platform::AnsiToText("\xC4");
  ASSERT_EQ(Decoded.size(), 1u);
  EXPECT_GT(Decoded[0], 0x7F);
}

/*
 * Runs the file functions against real files, each test in a temporary folder of its own. What a
 * call returns is checked together with what the disk holds afterwards, since a refused call must
 * also leave everything as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Exceptions.h"
#include "platform/AnsiCodePage.h"
#include "platform/Files.h"
#include "tests/support/TestFiles.h"

using testing_support::TTempFolder;
using testing_support::WriteFileBytes;

TEST(Files, FileExistsIsTrueForFilesOnly) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "file", "x");
  std::filesystem::create_directory(Folder.Path() / "folder");
  EXPECT_TRUE(platform::FileExists(Folder / u"file"));
  EXPECT_FALSE(platform::FileExists(Folder / u"folder"));
  EXPECT_FALSE(platform::FileExists(Folder / u"missing"));
}

TEST(Files, LoadFromFileReadsEverythingFromTheStart) {
  TTempFolder Folder;
  const Text Name = Folder / u"\u00C4 \u65E5\u672C.bin";
  // The explicit length 8 (four bytes and "tail") keeps the two NULs; a plain literal would end
  // before them.
  WriteFileBytes(testing_support::ToPath(Name), std::string("\x0E\x04\x00\x00tail", 8));
  TMemoryStream Stream;
  platform::LoadFromFile(Stream, Name);
  ASSERT_EQ(Stream.Size(), 8);
  // The stream stands at its start after loading, so a reader need not rewind it.
  EXPECT_EQ(Stream.Position(), 0);
  EXPECT_EQ(Stream.Memory()[0], 0x0E);
}

TEST(Files, OpeningAMissingFileOrAFolderRaisesOpenError) {
  TTempFolder Folder;
  std::filesystem::create_directory(Folder.Path() / "folder");
  for (const Text& Name : {Folder / u"missing", Folder / u"folder"}) {
    try {
      platform::OpenFileForReading(Name);
      FAIL() << TextToUtf8(Name);
    } catch (const EFOpenError& Error) {
      // rfind from position 0 can match only at the start, so 0 means the message begins with this
      // text. The reason after it is left unchecked, apart from being set off by the full stop and
      // space.
      EXPECT_EQ(Error.Message().rfind(u"Cannot open file \"" + Name + u"\". ", 0), 0u) << Error.what();
    }
  }
}

TEST(Files, AFileStreamReadsSeeksAndKnowsItsSize) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "data", "0123456789");
  const auto Stream = platform::OpenFileForReading(Folder / u"data");
  EXPECT_EQ(Stream->Size(), 10);
  Stream->SetPosition(6);
  char Buffer[8] = {};
  // From position 6 of 10 only 4 bytes remain, so a read of 8 returns 4.
  EXPECT_EQ(Stream->Read(Buffer, 8), 4);
  EXPECT_EQ(std::string(Buffer, 4), "6789");
  // A stream opened for reading takes no bytes and reports 0 instead of raising.
  EXPECT_EQ(Stream->Write("x", 1), 0);
}

TEST(Files, AnsiToTextKeepsAscii) { EXPECT_EQ(platform::AnsiToText("DBVRS=1"), u"DBVRS=1"); }

TEST(Files, ANewFileIsMadeOnlyWhereNothingHasItsName) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "taken", "kept");
  std::filesystem::create_directory(Folder.Path() / "folder");
  EXPECT_TRUE(platform::CreateNewFile(Folder / u"\u00C4 new"));
  EXPECT_EQ(testing_support::ReadFileBytes(Folder.Path() / u"\u00C4 new"), "");
  // The first name was created just above, so a second creation must fail; the last one needs a
  // folder where a file stands.
  for (const Text& Name : {Folder / u"\u00C4 new", Folder / u"taken", Folder / u"folder", Folder / u"taken/inside"})
    EXPECT_FALSE(platform::CreateNewFile(Name)) << TextToUtf8(Name);
  EXPECT_EQ(testing_support::ReadFileBytes(Folder.Path() / "taken"), "kept");
}

TEST(Files, ANewFileMovesIntoPlaceOnlyWhereNothingHasTheName) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "new", "the new content");
  WriteFileBytes(Folder.Path() / "taken", "kept");
  std::filesystem::create_directory(Folder.Path() / "folder");
  for (const Text& Taken : {Folder / u"taken", Folder / u"folder"}) {
    EXPECT_FALSE(platform::MoveNewFileIntoPlace(Folder / u"new", Taken)) << TextToUtf8(Taken);
    // Checked after each refusal, as the next round moves the same file again.
    EXPECT_EQ(testing_support::ReadFileBytes(Folder.Path() / "new"), "the new content");
  }
  EXPECT_EQ(testing_support::ReadFileBytes(Folder.Path() / "taken"), "kept");
  // A missing source must not leave an empty file at the target.
  EXPECT_FALSE(platform::MoveNewFileIntoPlace(Folder / u"missing", Folder / u"placed"));
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "placed"));

  EXPECT_TRUE(platform::MoveNewFileIntoPlace(Folder / u"new", Folder / u"\u00C4 placed"));
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "new"));
  EXPECT_EQ(testing_support::ReadFileBytes(Folder.Path() / u"\u00C4 placed"), "the new content");
}

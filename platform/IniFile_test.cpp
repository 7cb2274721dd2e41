// The profile writer of each platform: the same editing rules, the file
// replaced whole, what it replaced kept to be put back.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/IniFile.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TTempFolder;
using testing_support::ToText;
using testing_support::WriteFileBytes;

namespace {

// The byte order mark FF FE, then each code unit low byte first: U+00C4 becomes C4 00.
std::string Utf16Le(std::u16string_view AText) {
  std::string Result = "\xFF\xFE";
  for (const char16_t C : AText) Result += std::string{static_cast<char>(C & 0xFF), static_cast<char>(C >> 8)};
  return Result;
}

// Section and key are fixed, so the cases differ only in the starting file and the value. The
// record is handed out after a failure too, because it then carries the reason.
bool Write(const fs::path& AFile, const Text& AValue = u"D:\\P\\", platform::TProfileWrite* AWrite = nullptr) {
  platform::TProfileWrite Write;
  const bool Written = platform::WriteIniValue(ToText(AFile), u"Directories", u"DatabaseDir", AValue, Write);
  if (AWrite != nullptr) *AWrite = Write;
  return Written;
}

// Counts the folder's direct entries, which shows whether replacing a file left another one beside
// it.
size_t EntriesIn(const fs::path& AFolder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(AFolder), fs::directory_iterator()));
}

}  // namespace

// Compares whole files byte for byte, so a change to any line the write should not touch fails the
// case too.
TEST(IniWriter, EditsOnlyWhatItMust) {
  struct Case {
    const char* Name;
    std::optional<std::string> Start;
    std::string Expected;
  };
  // The cases fix these rules: a replaced key keeps the file's spelling but loses the spaces
  // around it, so "  databasedir = old " becomes "databasedir=D:\P\". A new key goes after the
  // section's last line that is not blank, here after "; note" and before the empty line. New
  // lines end as the file's own do, and a last line without an end gets one before anything
  // follows it.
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
    // No start means no file at all, which is a different case from an empty file.
    if (C.Start) WriteFileBytes(File, *C.Start);
    ASSERT_TRUE(Write(File)) << C.Name;
    EXPECT_EQ(ReadFileBytes(File), C.Expected) << C.Name;
    EXPECT_EQ(EntriesIn(Folder.Path()), 1u) << C.Name << ": a temporary file was left";
  }
}

// What a write found is what it puts back: the old bytes, or no file.
TEST(IniWriter, PutsBackWhatItReplaced) {
  // The last start is an empty optional: there is no file, so putting back means removing the one
  // the write made.
  for (const std::optional<std::string>& Start :
       {std::optional<std::string>("; mine\r\n[Directories]\r\nDatabaseDir=old\r\n[Other]\r\nk=v"),
        std::optional<std::string>(Utf16Le(u"[Directories]\r\nDatabaseDir=\u00C4\r\n")), std::optional<std::string>()}) {
    TTempFolder Folder;
    const fs::path File = Folder.Path() / "SONDRAVE.INI";
    if (Start) WriteFileBytes(File, *Start);
    platform::TProfileWrite Written;
    ASSERT_TRUE(Write(File, u"E:\\New\\", &Written));
    EXPECT_EQ(Written.Existed, Start.has_value());
    EXPECT_EQ(Written.OldBytes, Start.value_or(""));
    // Makes sure the write changed something; otherwise putting back could pass by doing nothing.
    EXPECT_NE(ReadFileBytes(File), Start.value_or(""));
    Text Reason;
    ASSERT_TRUE(platform::PutIniFileBack(ToText(File), Written, Reason)) << TextToUtf8(Reason);
    if (Start) {
      EXPECT_EQ(ReadFileBytes(File), *Start);
    } else {
      EXPECT_FALSE(fs::exists(File));
    }
    EXPECT_EQ(EntriesIn(Folder.Path()), Start ? 1u : 0u) << "a temporary file was left";
  }
}

// A write that cannot go through says why, in the system's words, and
// leaves the file as it was.
TEST(IniWriter, SaysWhyItCannotWrite) {
  TTempFolder Folder;
  const fs::path File = Folder.Path() / "SONDRAVE.INI";
  WriteFileBytes(File, "[Directories]\r\nDatabaseDir=old\r\n");
  // Only read bits stay. On Linux a rename over the file would not be stopped by them, so the
  // writer has to respect them itself.
  fs::permissions(File, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(Folder.Path() / "folder.ini");
  // Three obstacles: a file without write permission, a folder that has the file's name, and a
  // folder that does not exist.
  for (const fs::path& Each : {File, Folder.Path() / "folder.ini", Folder.Path() / "missing folder" / "SONDRAVE.INI"}) {
    platform::TProfileWrite Failed;
    EXPECT_FALSE(Write(Each, u"D:\\P\\", &Failed)) << Each;
    EXPECT_FALSE(Failed.Reason.empty()) << Each;
  }
  // Write permission returns so that the file can be deleted afterwards.
  fs::permissions(File, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFileBytes(File), "[Directories]\r\nDatabaseDir=old\r\n");
  // The file and folder.ini: no temporary file is left, and the missing folder was not created.
  EXPECT_EQ(EntriesIn(Folder.Path()), 2u);
}

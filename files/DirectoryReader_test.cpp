/*
 * Runs the directory reader against real temporary folders and checks what it lists, what it
 * leaves out and how the filters choose. Each test creates its entries first and then calls
 * SetDirectory, because the reader sees only what exists when it takes its snapshot. Results with
 * several names are compared as sets, since their order is up to the system.
 */
#include "files/DirectoryReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/PathText.h"
#include "tests/support/FileMarks.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::ToText;
using testing_support::TTempFolder;
using testing_support::WriteFileBytes;

namespace {

// The file names of a list, in order-free form: the system decides the order.
std::set<Text> Names(const TStringList& AList) {
  std::set<Text> Result;
  // Only the file name is kept, so expected values need not contain the temporary folder's path.
  for (int32_t I = 0; I < AList.Count(); ++I) Result.insert(platform::ExtractFileName(AList.Strings(I)));
  return Result;
}

}  // namespace

TEST(DirectoryReader, ListsVisibleFilesAndFoldersWithFullPaths) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "plain.txt", "12345");
  WriteFileBytes(Folder.Path() / ".hidden", "x");
  // A leading dot hides a file by convention on Unix-like systems but not on Windows, so the entry
  // is marked as well.
  testing_support::MarkHidden(Folder.Path() / ".hidden");
  fs::create_directory(Folder.Path() / ".hidden folder");
  testing_support::MarkHidden(Folder.Path() / ".hidden folder");
  testing_support::CreateSystemEntry(Folder.Path() / "system entry");
  // The dot in the name must not make the reader take this folder for a file with an extension.
  fs::create_directory(Folder.Path() / "a.b");

  TDirectoryReader Reader;
  // Before SetDirectory the lists are empty and reading them is allowed.
  EXPECT_EQ(Reader.Files().Count(), 0);
  Reader.SetDirectory(ToText(Folder.Path()));
  const TStringList Files = Reader.Files();
  ASSERT_EQ(Files.Count(), 1);
  EXPECT_EQ(Files.Strings(0), ToText(Folder.Path()) + platform::PathDelim + u"plain.txt");
  // The associated number is the size of "12345" in bytes.
  EXPECT_EQ(Files.Objects(0), 5);
  const TStringList Folders = Reader.SubDirectories();
  ASSERT_EQ(Folders.Count(), 1);
  EXPECT_EQ(Folders.Strings(0), ToText(Folder.Path()) + platform::PathDelim + u"a.b" + platform::PathDelim);

  // With a trailing delimiter: the same entries.
  TDirectoryReader Again;
  // A doubled delimiter would make the path below differ from the first reader's.
  Again.SetDirectory(ToText(Folder.Path()) + platform::PathDelim);
  EXPECT_EQ(Again.Files().Strings(0), Files.Strings(0));

  // A snapshot: a later file is there only after Refresh.
  WriteFileBytes(Folder.Path() / "later", "");
  EXPECT_EQ(Reader.Files().Count(), 1);
  Reader.Refresh();
  EXPECT_EQ(Reader.Files().Count(), 2);
  EXPECT_EQ(Files.Count(), 1);  // a copy handed out earlier stays as it was
}

TEST(DirectoryReader, AMissingFolderGivesEmptyLists) {
  TTempFolder Folder;
  TDirectoryReader Reader;
  // The failed search raises nothing; SetDirectory returns as usual.
  Reader.SetDirectory(ToText(Folder.Path() / "missing"));
  EXPECT_EQ(Reader.Files().Count(), 0);
  EXPECT_EQ(Reader.SubDirectories().Count(), 0);
}

TEST(DirectoryReader, Filters) {
  TTempFolder Folder;
  // Names in both letter cases, one without a dot and one with two dots, so that each filter has
  // something to accept and something to refuse.
  for (const char* Name : {"DBID.BIN", "DBID.DB", "notes.db", "README", "dbid_old.txt", "archive.tar.gz"})
    WriteFileBytes(Folder.Path() / Name, "");
  // Built from UTF-16, so the path class converts the name to the system's own form.
  WriteFileBytes(Folder.Path() / fs::path(u"\u00C4pfel.txt"), "");
  TDirectoryReader Reader;
  Reader.SetDirectory(ToText(Folder.Path()));

  struct Case {
    const char* Name;
    TStringList List;
    std::set<Text> Expected;
  };
  // The lists are all taken from one snapshot. "db" finds nothing because the extension includes
  // its dot, and an empty extension finds only README. The two non-ASCII cases show that a small
  // a-umlaut does not match the capital one, while the ASCII P after it still matches p.
  const std::vector<Case> Cases = {
      {"extension .DB", Reader.FilesByExtension(u".DB"), {u"DBID.DB", u"notes.db"}},
      {"extension without dot", Reader.FilesByExtension(u"db"), {}},
      {"no extension", Reader.FilesByExtension(u""), {u"README"}},
      {"last dot only", Reader.FilesByExtension(u".gz"), {u"archive.tar.gz"}},
      {"prefix", Reader.FilesStartingWith(u"dbid", u""), {u"DBID.BIN", u"DBID.DB", u"dbid_old.txt"}},
      {"prefix and extension", Reader.FilesStartingWith(u"dbid", u".bin"), {u"DBID.BIN"}},
      {"empty prefix", Reader.FilesStartingWith(u"", u".db"), {u"DBID.DB", u"notes.db"}},
      {"prefix longer than names", Reader.FilesStartingWith(u"README.longer", u""), {}},
      {"non-ASCII compared exactly", Reader.FilesStartingWith(u"\u00E4", u""), {}},
      {"non-ASCII, same letter", Reader.FilesStartingWith(u"\u00C4P", u""), {u"\u00C4pfel.txt"}},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(Names(C.List), C.Expected) << C.Name;
    // Filtered lists carry 0 for each path instead of a size.
    for (int32_t I = 0; I < C.List.Count(); ++I) EXPECT_EQ(C.List.Objects(I), 0) << C.Name;
  }
}

TEST(DirectoryReader, SizesAreTheLow32Bits) {
  TTempFolder Folder;
  const fs::path Big = Folder.Path() / "big";
  WriteFileBytes(Big, "");
  // A sparse file reports a size above 32 bits without 5 GiB being written.
  ASSERT_TRUE(testing_support::SetSparseSize(Big, (uint64_t{5} << 30) + 7));
  TDirectoryReader Reader;
  Reader.SetDirectory(ToText(Folder.Path()));
  ASSERT_EQ(Reader.Files().Count(), 1);
  // 5 GiB less the 4 GiB that do not fit leaves 1 GiB, and the 7 extra bytes show that the low
  // part is kept exactly.
  EXPECT_EQ(Reader.Files().Objects(0), 1073741824 + 7);
}

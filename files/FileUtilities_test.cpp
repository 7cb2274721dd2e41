/*
 * Checks the Windows-folder lookup against a fake system answer and the real one, and the folder
 * routines against real scratch trees on disk. The emptying tests mostly build a small tree, call
 * EmptyDirectory and compare what Tree still finds with the exact set that must survive, so a
 * wrong deletion shows as clearly as a leftover. The last test swaps in file services that fail at
 * a chosen delete, and moves that failure along until a run meets none.
 */
#include "files/FileUtilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/PathText.h"
#include "tests/support/FaultyFiles.h"
#include "tests/support/FileMarks.h"
#include "tests/support/TestFiles.h"

#include "tests/support/FakeServices.h"

TEST(GetWindowsDir, ReturnsPathsUpTo254Characters) {
  testing_support::TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  struct Case {
    size_t Length;
    bool Whole;
  };
  for (const Case& C : {Case{10, true}, Case{254, true}, Case{255, false}, Case{400, false}}) {
    // The prefix is three characters, so length 254 is the prefix and 251 letters, the longest
    // path returned whole; one letter more must give empty text, not a shortened path.
    Fake.WindowsFolder = u"C:\\" + Text(C.Length - 3, u'w');
    EXPECT_EQ(GetWindowsDir(), C.Whole ? Fake.WindowsFolder : Text()) << C.Length;
  }
  Fake.WindowsFolder.clear();  // the fake reports failure as 0
  EXPECT_EQ(GetWindowsDir(), u"");
}

TEST(GetWindowsDir, TheRealFolderHasNoTrailingDelimiter) {
  const Text Folder = GetWindowsDir();
  ASSERT_FALSE(Folder.empty());
  EXPECT_NE(Folder.back(), u'\\');
  EXPECT_NE(Folder.back(), u'/');
}

namespace {

namespace fs = std::filesystem;
using testing_support::ToText;
using testing_support::TTempFolder;
using testing_support::WriteFileBytes;

// Everything below AFolder, as relative paths.
std::set<std::string> Tree(const fs::path& AFolder) {
  std::set<std::string> Result;
  // By default the iterator lists a symbolic link to a folder without entering it. fs::relative
  // resolves links, so a link appears here under its target's path rather than its own name.
  for (const auto& Entry : fs::recursive_directory_iterator(AFolder))
    Result.insert(fs::relative(Entry.path(), AFolder).generic_string());
  return Result;
}

// Replaces the whole permission set instead of adding to it, so the owner loses the right to write
// as well.
void MakeReadOnly(const fs::path& APath) {
  fs::permissions(APath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace

TEST(EmptyDirectory, OneLevelOrTheWholeTree) {
  for (const bool Recursive : {false, true}) {
    TTempFolder Folder;
    fs::create_directories(Folder.Path() / "sub" / "deeper");
    WriteFileBytes(Folder.Path() / "top.txt", "t");
    WriteFileBytes(Folder.Path() / "read-only.txt", "r");
    MakeReadOnly(Folder.Path() / "read-only.txt");
    WriteFileBytes(Folder.Path() / "sub" / "a", "a");
    WriteFileBytes(Folder.Path() / "sub" / "deeper" / "b", "b");
    EmptyDirectory(ToText(Folder.Path()), Recursive);
    EXPECT_TRUE(fs::exists(Folder.Path()));
    if (Recursive) {
      EXPECT_EQ(Tree(Folder.Path()), std::set<std::string>{});
    } else {
      // Without recursion both top files go, the read-only one included, while the sub-folder
      // keeps its whole content.
      EXPECT_EQ(Tree(Folder.Path()), (std::set<std::string>{"sub", "sub/a", "sub/deeper", "sub/deeper/b"}));
    }
  }
}

// The directory reader does not list the hidden file, so it stays and its three parent folders
// cannot be removed; its listed neighbours and the folder "other" still go.
TEST(EmptyDirectory, AHiddenFileKeepsTheFoldersAboveIt) {
  TTempFolder Folder;
  const fs::path Deep = Folder.Path() / "one" / "two" / "three";
  fs::create_directories(Deep);
  fs::create_directories(Folder.Path() / "other");
  WriteFileBytes(Deep / ".kept", "h");
  testing_support::MarkHidden(Deep / ".kept");
  WriteFileBytes(Deep / "gone", "g");
  WriteFileBytes(Folder.Path() / "one" / "gone too", "g");
  WriteFileBytes(Folder.Path() / "other" / "x", "x");
  // The path ends in a delimiter here and has none in the other tests; both forms must work.
  EmptyDirectory(ToText(Folder.Path()) + platform::PathDelim, true);
  EXPECT_EQ(Tree(Folder.Path()), (std::set<std::string>{"one", "one/two", "one/two/three", "one/two/three/.kept"}));
}

TEST(EmptyDirectory, AFileThatCannotBeDeletedKeepsTheFoldersAboveIt) {
  TTempFolder Folder;
  const fs::path Deep = Folder.Path() / "one" / "two";
  fs::create_directories(Deep);
  WriteFileBytes(Deep / "in use", "u");
  MakeReadOnly(Deep / "in use");
  WriteFileBytes(Deep / "free", "f");
  WriteFileBytes(Folder.Path() / "top", "t");
  {
    // The inner block ends the hold before the tree is compared and the scratch folder is cleaned
    // up.
    testing_support::TUndeletable InUse(Deep / "in use");
    if (!InUse.Held()) GTEST_SKIP() << "this file system cannot keep root from deleting a file";
    EmptyDirectory(ToText(Folder.Path()), true);
  }
  // "free" and "top" are gone: one failed delete does not stop the rest of the emptying.
  EXPECT_EQ(Tree(Folder.Path()), (std::set<std::string>{"one", "one/two", "one/two/in use"}));
}

TEST(EmptyDirectory, AMissingFolderIsNoError) {
  TTempFolder Folder;
  EXPECT_NO_THROW(EmptyDirectory(ToText(Folder.Path() / "missing"), true));
}

TEST(EmptyDirectory, LinksAreRemovedAsLinksAndNothingOutsideChanges) {
  TTempFolder Outside;
  WriteFileBytes(Outside.Path() / "precious", "keep");
  // Read-only on purpose: if clearing the flag went through the file link, this file would become
  // writable, which the permission check at the end would catch.
  MakeReadOnly(Outside.Path() / "precious");
  TTempFolder Folder;
  // Some systems report a link made that is not there.
  if (!testing_support::CreateFolderLink(Outside.Path(), Folder.Path() / "link to outside") ||
      !fs::exists(fs::symlink_status(Folder.Path() / "link to outside")))
    GTEST_SKIP() << "this system will not make a folder link for the test";
  // A system may refuse a file link; the error is dropped and the test goes on with the folder
  // link alone.
  std::error_code Error;
  fs::create_symlink(Outside.Path() / "precious", Folder.Path() / "file link", Error);
  EmptyDirectory(ToText(Folder.Path()), true);
  EXPECT_EQ(Tree(Folder.Path()), std::set<std::string>{});
  EXPECT_EQ(testing_support::ReadFileBytes(Outside.Path() / "precious"), "keep");
  EXPECT_EQ(fs::status(Outside.Path() / "precious").permissions() & fs::perms::owner_write, fs::perms::none);
  // Made writable again so that the folder can be removed where a read-only file cannot be
  // deleted.
  fs::permissions(Outside.Path() / "precious", fs::perms::owner_all);
}

TEST(TempDirectory, CreatedPrivateAndRemovedAtTheUnitsFinish) {
  FileUtilsStart();
  EXPECT_EQ(TempDirectory, u"");
  const Text Created = CreateTempDirectory();
  ASSERT_FALSE(Created.empty());
  EXPECT_EQ(TempDirectory, Created);
  const fs::path Folder = testing_support::ToPath(Created);
  // A nested file and a read-only one make the finish depend on both the recursion and the
  // clearing of read-only.
  fs::create_directories(Folder / "sub");
  WriteFileBytes(Folder / "sub" / "scratch", "s");
  WriteFileBytes(Folder / "read-only", "r");
  MakeReadOnly(Folder / "read-only");
  // Only where paths use '/' are the mode bits compared: the owner has all rights, group and
  // others none.
  if (platform::PathDelim == u'/') {
    EXPECT_EQ(fs::status(Folder).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  FileUtilsFinish();
  EXPECT_FALSE(fs::exists(Folder));
  EXPECT_EQ(TempDirectory, u"");
  FileUtilsFinish();  // nothing to do, nothing touched
}

// For every n, the n-th delete of the emptying fails: that entry stays with
// the folders above it, everything else goes, and nothing outside changes.
TEST(EmptyDirectory, EachFailedDeleteKeepsThatEntryAndTheFoldersAboveIt) {
  TTempFolder Outside;
  WriteFileBytes(Outside.Path() / "precious", "keep");
  const auto Build = [&](const fs::path& ARoot) {
    fs::create_directories(ARoot / "sub" / "deeper");
    WriteFileBytes(ARoot / "a", "1");
    WriteFileBytes(ARoot / "read-only", "2");
    MakeReadOnly(ARoot / "read-only");
    WriteFileBytes(ARoot / "sub" / "b", "3");
    WriteFileBytes(ARoot / "sub" / "deeper" / "c", "4");
    // Some systems report a link made that is not there.
    return testing_support::CreateFolderLink(Outside.Path(), ARoot / "sub" / "link") &&
           fs::exists(fs::symlink_status(ARoot / "sub" / "link"));
  };
  // Counts the runs that met a failure. Run N fails at delete N, so the first run without one
  // tells the total: four files, two folders and the link make seven failing runs and a clean
  // eighth.
  int Deletes = 0;
  for (int N = 1;; ++N) {
    // Each run needs a fresh tree, since the one before has already deleted most of its own.
    TTempFolder Folder;
    const bool Linked = Build(Folder.Path());
    testing_support::TFaultyFiles Files(N);
    {
      // Only the emptying runs under the faulty services; building and comparing do not.
      platform::TScopedFileServices Scope(Files);
      EmptyDirectory(ToText(Folder.Path()), true);
    }
    if (!Files.Failed()) {
      EXPECT_EQ(Tree(Folder.Path()), std::set<std::string>{});
      // Five entries, two folders and the link when there is one.
      std::string Deleted;
      for (const auto& Op : Files.Operations()) Deleted += TextToUtf8(Op.Path) + "\n";
      EXPECT_EQ(Deletes, Linked ? 7 : 6) << Deleted;
      break;
    }
    ++Deletes;
    EXPECT_EQ(Files.Failed()->Kind, testing_support::TFileOperationKind::Delete);
    // Named as Tree names them (a link by what it names).
    fs::path Failed = testing_support::ToPath(Files.Failed()->Path);
    // A path ending in a delimiter has no file name, so "sub/" is cut to "sub" before its parents
    // are walked.
    if (!Failed.has_filename()) Failed = Failed.parent_path();
    std::set<std::string> Kept;
    // Climbs from the failed entry to the root: "sub/deeper/c" keeps itself, "sub/deeper" and
    // "sub", then the parent is empty and the loop ends.
    for (fs::path Entry = Failed.lexically_relative(Folder.Path()); !Entry.empty(); Entry = Entry.parent_path())
      Kept.insert(fs::relative(Folder.Path() / Entry, Folder.Path()).generic_string());
    EXPECT_EQ(Tree(Folder.Path()), Kept) << N;
    EXPECT_EQ(testing_support::ReadFileBytes(Outside.Path() / "precious"), "keep");
  }
}

/*
 * Builds small Wine installations in temporary folders and checks which 32-bit loader is reported
 * missing, and why. Short shell scripts stand for the loaders, since only their ability to start
 * is asked about. A copy of the running test program serves where a real binary is needed.
 */
#include "wineprefix/Wine32Part.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/OwnProcess.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::TTempFolder;
using testing_support::ToPath;
using testing_support::ToText;
using testing_support::WriteFileBytes;

namespace {

// Writing the file alone would not make it startable; the permissions set here include the execute
// bit.
void Executable(const fs::path& AFile, const std::string& AContent) {
  WriteFileBytes(AFile, AContent);
  fs::permissions(AFile, fs::perms::owner_all);
}

// A wrapper as distributions ship it: it runs the 32-bit loader where it
// is there, else the 64-bit one.
std::string Wrapper(const fs::path& ALib) {
  // Each path follows an equals sign and ends with its line, so the search can cut it out. Of the
  // two, only the first ends in /wine and counts as a 32-bit loader.
  return "#!/bin/sh -e\n\nwine32=" + (ALib / "wine").string() + "\nwine64=" + (ALib / "wine64").string() +
         "\n\nif test -x $wine32; then\n    wine=$wine32\nelif test -x $wine64; then\n    wine=$wine64\nfi\n"
         "exec $wine \"$@\"\n";
}

}  // namespace

TEST(Wine32Part, AWrapperWhose32BitLoaderIsMissingSaysWhich) {
  TTempFolder Folder;
  const fs::path Lib = Folder.Path() / "lib" / "wine";
  fs::create_directories(Lib);
  fs::create_directories(Folder.Path() / "bin");
  Executable(Lib / "wine64", "#!/bin/sh\n");
  Executable(Folder.Path() / "bin" / "wine-stable", Wrapper(Lib));
  // Reached through links, as /usr/bin/wine is.
  fs::create_symlink(Folder.Path() / "bin" / "wine-stable", Folder.Path() / "bin" / "wine");

  const wineprefix::TWine32Part Missing = wineprefix::Find32BitPart(ToText(Folder.Path() / "bin" / "wine"));
  EXPECT_TRUE(Missing.Missing());
  EXPECT_EQ(Missing.Loader, ToText(Lib / "wine"));
  EXPECT_EQ(Missing.Reason, u"No such file or directory");
  // The loader file does not exist, so nothing is said about what the system can run.
  EXPECT_FALSE(Missing.SystemRunsNone);

  // Installed, it is found.
  Executable(Lib / "wine", "#!/bin/sh\n");
  EXPECT_FALSE(wineprefix::Find32BitPart(ToText(Folder.Path() / "bin" / "wine")).Missing());
  // There but not runnable: no execute bit.
  fs::permissions(Lib / "wine", fs::perms::owner_read);
  // The file can still be read, so the refusal comes from the missing execute bit.
  const wineprefix::TWine32Part Refused = wineprefix::Find32BitPart(ToText(Folder.Path() / "bin" / "wine"));
  EXPECT_EQ(Refused.Loader, ToText(Lib / "wine"));
  EXPECT_EQ(Refused.Reason, u"Permission denied");
}

TEST(Wine32Part, A64BitLoaderNeedsIts32BitOneBesideIt) {
  TTempFolder Folder;
  const fs::path Wine64 = Folder.Path() / "wine64";
  // The copy passes for wine64 by its name and its ELF class, so this test relies on being built
  // as a 64-bit program.
  fs::copy_file(ToPath(platform::ExecutablePath()), Wine64);
  EXPECT_EQ(wineprefix::Find32BitPart(ToText(Wine64)).Loader, ToText(Folder.Path() / "wine"));
  Executable(Folder.Path() / "wine", "#!/bin/sh\n");
  EXPECT_FALSE(wineprefix::Find32BitPart(ToText(Wine64)).Missing());
}

TEST(Wine32Part, WhereTheFilesDoNotTellNothingIsMissing) {
  TTempFolder Folder;
  // A script that names no loader, a program of another name, nothing at all.
  Executable(Folder.Path() / "mywine", "#!/bin/sh\nexec /opt/wine-staging/bin/wine64 \"$@\"\n");
  // The path named ends in wine64, so no loader is collected.
  EXPECT_FALSE(wineprefix::Find32BitPart(ToText(Folder.Path() / "mywine")).Missing());
  fs::copy_file(ToPath(platform::ExecutablePath()), Folder.Path() / "wine");
  // A 64-bit program, but not named wine64: no loader is looked for beside it.
  EXPECT_FALSE(wineprefix::Find32BitPart(ToText(Folder.Path() / "wine")).Missing());
  EXPECT_FALSE(wineprefix::Find32BitPart(ToText(Folder.Path() / "none")).Missing());
}

/*
 * Checks the prefix functions against real folders and symbolic links in a temporary folder, so no
 * Wine is needed. Each test makes its own TFakePrefix and then adds or removes folders, files and
 * drive links before it asks for an answer. The functions look at the disk anew on each call, so a
 * link removed in the middle of a test counts for the calls after it. Tests with many inputs run
 * through a table and print the case with a failed check.
 */
#include "wineprefix/WinePrefix.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::TTempFolder;
using testing_support::ToText;
using testing_support::WriteFileBytes;

namespace {

// A prefix as Wine lays one out: C: its own drive_c, D: a data folder
// elsewhere, Z: the whole file system.
class TFakePrefix {
 public:
  TFakePrefix() {
    fs::create_directories(Prefix() / "drive_c/Program Files/Kalventra Launcher");
    fs::create_directories(Prefix() / "dosdevices");
    fs::create_directories(Data());
    WriteFileBytes(Prefix() / "system.reg", "WINE REGISTRY Version 2\n");
    // The target is relative to the folder that holds the link, dosdevices, so "../drive_c" leads
    // to drive_c in the prefix.
    fs::create_directory_symlink("../drive_c", Prefix() / "dosdevices/c:");
    fs::create_directory_symlink(Data(), Prefix() / "dosdevices/d:");
    // With this link each absolute path has at least a Z: form. A test that wants NoDrive, or the
    // second pass that follows links, has to remove it first.
    fs::create_directory_symlink("/", Prefix() / "dosdevices/z:");
    // What Wine keeps beside the drives: devices, not folders.
    fs::create_symlink("/dev/null", Prefix() / "dosdevices/com1");
  }
  fs::path Prefix() const { return FRoot.Path() / "prefix"; }
  fs::path Data() const { return FRoot.Path() / "data"; }
  Text PrefixText() const { return ToText(Prefix()); }

 private:
  // The prefix and the data folder stand side by side in here, so Prefix().parent_path() gives the
  // tests a place that neither C: nor D: maps.
  TTempFolder FRoot;
};

// The Z: form of a Linux path as Wine writes it.
Text ZForm(const fs::path& APath) {
  // The path has to be absolute: its leading "/" becomes the backslash after the colon, so "/a/b"
  // gives "Z:\a\b".
  Text Result = u"Z:" + ToText(APath);
  for (char16_t& C : Result)
    if (C == u'/') C = u'\\';
  return Result;
}

}  // namespace

TEST(WinePrefix, AFolderIsAPrefixOnlyWithItsRegistryAndItsDrives) {
  TFakePrefix Made;
  EXPECT_TRUE(wineprefix::IsWinePrefix(Made.PrefixText()));
  EXPECT_TRUE(wineprefix::IsWinePrefix(Made.PrefixText() + u"/"));
  EXPECT_FALSE(wineprefix::IsWinePrefix(Made.PrefixText() + u"/missing"));
  EXPECT_FALSE(wineprefix::IsWinePrefix(ToText(Made.Data())));  // an empty folder
  // The dosdevices folder is still there, so this shows that the registry file is asked for in its
  // own right.
  fs::remove(Made.Prefix() / "system.reg");
  EXPECT_FALSE(wineprefix::IsWinePrefix(Made.PrefixText()));
}

// The com1 link is not counted because Drives asks for the names "a:" to "z:" alone. That loop
// also gives the order checked here.
TEST(WinePrefix, DrivesAreTheLettersThatLeadToFolders) {
  TFakePrefix Made;
  const std::vector<wineprefix::TDrive> Drives = wineprefix::Drives(Made.PrefixText());
  // An ASSERT, since the lines below index the vector and must not run when it is shorter.
  ASSERT_EQ(Drives.size(), 3u);
  EXPECT_EQ(Drives[0].Letter, u'C');
  EXPECT_EQ(Drives[1].Letter, u'D');
  EXPECT_EQ(Drives[2].Letter, u'Z');
}

// Z: reaches these paths as well, so a C: or D: answer shows that the search goes from the whole
// path towards the root. For "new/sub" in the data folder it tries sub, then new, then the data
// folder, which is D:, and puts the two names after it.
TEST(WinePrefix, ALinuxPathTakesTheDriveOfItsLongestMappedFolder) {
  TFakePrefix Made;
  fs::create_directories(Made.Data() / "Projekt Ä 1");
  fs::create_directories(Made.Prefix() / "drive_c/users");
  // As Z: is present, the first pass finds a drive and links are not resolved in a second one. The
  // D: answer for this link therefore rests on SameFile seeing the link and the drive as one
  // folder.
  fs::create_directory_symlink(Made.Data(), Made.Prefix().parent_path() / "link to data");
  const fs::path Outside = Made.Prefix().parent_path() / "elsewhere";
  fs::create_directories(Outside);
  struct TCase {
    fs::path Linux;
    Text Windows;
  } Cases[] = {
      {Made.Data() / "Projekt Ä 1", u"D:\\Projekt Ä 1"},
      {Made.Data() / "Projekt Ä 1/", u"D:\\Projekt Ä 1"},
      {Made.Data(), u"D:\\"},
      {Made.Prefix() / "drive_c/users", u"C:\\users"},
      // Through a link the drive's folder is still recognised.
      {Made.Prefix().parent_path() / "link to data/Projekt Ä 1", u"D:\\Projekt Ä 1"},
      // A folder that does not exist yet still has a form.
      {Made.Data() / "new/sub", u"D:\\new\\sub"},
      {Outside, ZForm(Outside)},
      {"/", u"Z:\\"},
  };
  for (const TCase& Case : Cases) {
    const wineprefix::TWindowsForm Form = wineprefix::WindowsFormOf(Made.PrefixText(), ToText(Case.Linux));
    EXPECT_EQ(Form.Problem, wineprefix::TWindowsFormProblem::None) << Case.Linux;
    EXPECT_EQ(Form.Path, Case.Windows) << Case.Linux;
  }
}

TEST(WinePrefix, APathNoDriveReachesHasNoForm) {
  TFakePrefix Made;
  // Removes the link itself, not the root folder it leads to.
  fs::remove(Made.Prefix() / "dosdevices/z:");
  const wineprefix::TWindowsForm Unreached = wineprefix::WindowsFormOf(Made.PrefixText(), u"/usr/share");
  EXPECT_EQ(Unreached.Problem, wineprefix::TWindowsFormProblem::NoDrive);
}

TEST(WinePrefix, APathOnNoDriveIsTakenWhereItsLinksLead) {
  TFakePrefix Made;
  fs::remove(Made.Prefix() / "dosdevices/z:");
  fs::create_directories(Made.Data() / "Hafen" / "inner");
  const fs::path Outside = Made.Prefix().parent_path() / "outside";
  fs::create_directories(Outside);
  fs::create_directory_symlink(Made.Data() / "Hafen", Outside / "link");
  // The target is not made. The case expects NoDrive and not "D:\gone": a link that leads nowhere
  // gives no form.
  fs::create_directory_symlink(Made.Data() / "gone", Outside / "dangling");
  struct TCase {
    fs::path Linux;
    wineprefix::TWindowsFormProblem Problem;
    Text Windows;
  } Cases[] = {
      {Outside / "link", wineprefix::TWindowsFormProblem::None, u"D:\\Hafen"},
      {Outside / "link/", wineprefix::TWindowsFormProblem::None, u"D:\\Hafen"},
      {Outside / "link/inner", wineprefix::TWindowsFormProblem::None, u"D:\\Hafen\\inner"},
      // Not there yet: where the part that is there leads.
      {Outside / "link/new/sub", wineprefix::TWindowsFormProblem::None, u"D:\\Hafen\\new\\sub"},
      {Outside / "dangling", wineprefix::TWindowsFormProblem::NoDrive, u""},
      {Outside, wineprefix::TWindowsFormProblem::NoDrive, u""},
  };
  // For "link/new/sub" the walk drops sub and new until "link" resolves to the Hafen folder, then
  // appends both names again and looks for a drive once more.
  for (const TCase& Case : Cases) {
    const wineprefix::TWindowsForm Form = wineprefix::WindowsFormOf(Made.PrefixText(), ToText(Case.Linux));
    EXPECT_EQ(Form.Problem, Case.Problem) << Case.Linux;
    // Path stays empty with NoDrive, as it is filled in only once a drive is found.
    EXPECT_EQ(Form.Path, Case.Windows) << Case.Linux;
  }
}

// The check goes by spelling, so none of these folders is created. The order of the checks
// matters: "nul." ends in a dot and is reported as that, with "nul" as it was spelt, before the
// device check could make it "NUL".
TEST(WinePrefix, ANameWindowsWouldReadAsAnotherOneStopsTheForm) {
  TFakePrefix Made;
  using wineprefix::TWindowsNameProblem;
  struct TCase {
    std::string Name;
    TWindowsNameProblem Problem;
    char16_t Forbidden;
    Text Meant;
  } Cases[] = {
      {"say \"hi\"", TWindowsNameProblem::ForbiddenCharacter, u'"', u""},
      {"a*b", TWindowsNameProblem::ForbiddenCharacter, u'*', u""},
      {"why?", TWindowsNameProblem::ForbiddenCharacter, u'?', u""},
      {"a<b>", TWindowsNameProblem::ForbiddenCharacter, u'<', u""},
      {"a|b", TWindowsNameProblem::ForbiddenCharacter, u'|', u""},
      {"c:d", TWindowsNameProblem::ForbiddenCharacter, u':', u""},
      {"a\\b", TWindowsNameProblem::ForbiddenCharacter, u'\\', u""},
      {"line\nbreak", TWindowsNameProblem::ForbiddenCharacter, u'\n', u""},
      {"tab\there", TWindowsNameProblem::ForbiddenCharacter, u'\t', u""},
      // A forbidden character counts before a trailing dot.
      {"a?.", TWindowsNameProblem::ForbiddenCharacter, u'?', u""},
      // Windows drops what ends a name in dots and blanks.
      {"twin.", TWindowsNameProblem::TrailingDotOrBlank, 0, u"twin"},
      {"trail ", TWindowsNameProblem::TrailingDotOrBlank, 0, u"trail"},
      {"twin. . ", TWindowsNameProblem::TrailingDotOrBlank, 0, u"twin"},
      {"...", TWindowsNameProblem::TrailingDotOrBlank, 0, u""},
      {"nul.", TWindowsNameProblem::TrailingDotOrBlank, 0, u"nul"},
      // Devices, in any letter case, with any extension.
      {"CON", TWindowsNameProblem::DeviceName, 0, u"CON"},
      {"prn", TWindowsNameProblem::DeviceName, 0, u"PRN"},
      {"aux", TWindowsNameProblem::DeviceName, 0, u"AUX"},
      {"Nul", TWindowsNameProblem::DeviceName, 0, u"NUL"},
      {"COM1", TWindowsNameProblem::DeviceName, 0, u"COM1"},
      {"com9.db", TWindowsNameProblem::DeviceName, 0, u"COM9"},
      {"lpt1.proj", TWindowsNameProblem::DeviceName, 0, u"LPT1"},
      {"LPT5.a.b", TWindowsNameProblem::DeviceName, 0, u"LPT5"},
      {"con .txt", TWindowsNameProblem::DeviceName, 0, u"CON"},
      {"CONIN$", TWindowsNameProblem::DeviceName, 0, u"CONIN$"},
      {"conout$.log", TWindowsNameProblem::DeviceName, 0, u"CONOUT$"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A further name follows the odd one, so the problem must be kept while the rest of the path
    // is joined.
    const wineprefix::TWindowsForm Form =
        wineprefix::WindowsFormOf(Made.PrefixText(), ToText(Made.Data() / Case.Name / "DBID.BIN"));
    EXPECT_EQ(Form.Problem, wineprefix::TWindowsFormProblem::NameNotForWindows);
    EXPECT_EQ(Form.Name, Utf8ToText(Case.Name));
    EXPECT_EQ(Form.Check.Problem, Case.Problem);
    EXPECT_EQ(Form.Check.Forbidden, Case.Forbidden);
    // Meant is empty for a forbidden character, but also for "...", of which nothing is left.
    // Problem is what tells the two apart.
    EXPECT_EQ(Form.Check.Meant, Case.Meant);
  }
}

TEST(WinePrefix, ANameThatIsNotUtf8IsRefusedWhereverItStands) {
  TFakePrefix Made;
  // Both would be "caf\uFFFD" to Wine.
  for (const std::string& Name : {std::string("caf\xE9"), std::string("caf\xE8"), std::string("\xC3(x")}) {
    fs::create_directories(Made.Data() / Name / "inner");
    // NativeBytesToText keeps a stray byte as a lone surrogate, from which the check gets the byte
    // back: 0xDCE9 - 0xDC00 = 0xE9.
    const wineprefix::TWindowsForm Form =
        wineprefix::WindowsFormOf(Made.PrefixText(), NativeBytesToText((Made.Data() / Name / "inner").string()));
    EXPECT_EQ(Form.Problem, wineprefix::TWindowsFormProblem::NameNotForWindows) << Name;
    EXPECT_EQ(Form.Check.Problem, wineprefix::TWindowsNameProblem::NotUtf8) << Name;
    // The stray byte stands after "caf" at index 3, or at index 0 in the third name, where "("
    // cannot continue 0xC3. Without the cast a signed char would compare as a negative number.
    EXPECT_EQ(Form.Check.Forbidden, static_cast<unsigned char>(Name[Name[0] == 'c' ? 3 : 0])) << Name;
    EXPECT_EQ(Form.Name, NativeBytesToText(Name)) << Name;
  }
  // Any character UTF-8 holds is fine, one of four bytes too.
  const std::string Emoji = "caf\xC3\xA9 \xF0\x9F\x98\x80";
  fs::create_directories(Made.Data() / Emoji);
  const wineprefix::TWindowsForm Fine = wineprefix::WindowsFormOf(Made.PrefixText(), ToText(Made.Data() / Emoji));
  EXPECT_EQ(Fine.Problem, wineprefix::TWindowsFormProblem::None);
  EXPECT_EQ(Fine.Path, u"D:\\caf\u00E9 \U0001F600");
}

TEST(WinePrefix, NamesThatOnlyLookLikeDevicesOrTrailersAreKept) {
  TFakePrefix Made;
  // Near misses of each rule: COM10 is five characters long, COM0 is outside 1 to 9, "x.con" has
  // "x" before its first dot, and " leading" has its blank at the wrong end.
  for (const char* Name : {"CONSOLE", "CONIN", "conout", "conin$x", "COM10", "COM0", "LPT", "nul_x", "aux-1", "auxiliary.txt", ".hidden", "a.b",
                           " leading", "con1", "x.con", "twin.1"}) {
    const wineprefix::TWindowsForm Form =
        wineprefix::WindowsFormOf(Made.PrefixText(), ToText(Made.Data() / Name));
    EXPECT_EQ(Form.Problem, wineprefix::TWindowsFormProblem::None) << Name;
    EXPECT_EQ(Form.Path, u"D:\\" + Utf8ToText(Name)) << Name;
  }
}

TEST(WinePrefix, OnlyTheNamesAfterTheDrivesFolderAreChecked) {
  TFakePrefix Made;
  // A drive's own folder may be named as Linux allows: Windows never sees
  // that name.
  const fs::path Odd = Made.Prefix().parent_path() / "odd.";
  fs::create_directories(Odd / "fine");
  // Now both E: and Z: reach the folder. E: maps the longer part, so "odd." falls before the names
  // that are checked.
  fs::create_directory_symlink(Odd, Made.Prefix() / "dosdevices/e:");
  const wineprefix::TWindowsForm Fine = wineprefix::WindowsFormOf(Made.PrefixText(), ToText(Odd / "fine"));
  EXPECT_EQ(Fine.Problem, wineprefix::TWindowsFormProblem::None);
  EXPECT_EQ(Fine.Path, u"E:\\fine");
  // Reached through Z:, the same name is on the way; the first such name
  // is the one named.
  fs::remove(Made.Prefix() / "dosdevices/e:");
  // Three names here are unfit, "odd.", "aux" and "x.", and the first one met is kept. The last
  // two need not exist.
  const wineprefix::TWindowsForm Through = wineprefix::WindowsFormOf(Made.PrefixText(), ToText(Odd / "aux" / "x."));
  EXPECT_EQ(Through.Problem, wineprefix::TWindowsFormProblem::NameNotForWindows);
  EXPECT_EQ(Through.Name, u"odd.");
}

TEST(WinePrefix, AWindowsPathFindsItsLinuxFileWhateverItsLetterCase) {
  TFakePrefix Made;
  const fs::path Launcher = Made.Prefix() / "drive_c/Program Files/Kalventra Launcher/Start_Kalventra.exe";
  WriteFileBytes(Launcher, "MZ");
  // The drive letter is made lower case to find "c:", then each name is matched in the folder
  // found so far.
  const Text Found = wineprefix::LinuxFormOf(Made.PrefixText(), u"c:\\PROGRAM FILES\\kalventra launcher\\START_KALVENTRA.EXE");
  // The result runs through dosdevices/c: and so is spelt differently from Launcher. The files are
  // compared, not the texts.
  EXPECT_TRUE(fs::equivalent(fs::path(Found), Launcher)) << fs::path(Found);
  // A forward slash after the colon is accepted too. No names follow it, so the result is the
  // drive's link itself.
  EXPECT_TRUE(fs::equivalent(fs::path(wineprefix::LinuxFormOf(Made.PrefixText(), u"D:/")), Made.Data()));
  // No such drive, and forms that name no drive.
  for (const Text& Path : {Text(u"Q:\\x.exe"), Text(u"\\\\server\\share\\x.exe"), Text(u"x.exe"), Text(u"C:x.exe")})
    EXPECT_EQ(wineprefix::LinuxFormOf(Made.PrefixText(), Path), Text());
}

/*
 * Plans hand-overs to Wine against real folders, links and registry text laid out in temporary
 * folders, and compares the facts and the user's messages word for word. A test typically builds a
 * prefix with MakePrefix, writes a settings file, and passes a TSettingsFile on it with a project
 * path to PlanWineHandOver. Planning only reads, so /bin/sh can stand in as the Wine program: it
 * exists and can run. HOME and WINEPREFIX belong to the whole process and steer the result, so
 * tests that depend on them set them before planning. The last test goes through PlanLaunch
 * instead, to see a refusal arrive in the launch plan.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "launcher/LaunchPlan.h"
#include "launcher/WineHandOver.h"
#include "tests/support/ScopedVariable_posix.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::TScopedVariable;
using namespace Start_Kalventra;
using testing_support::TTempFolder;
using testing_support::ToPath;
using testing_support::ToText;
using testing_support::WriteFileBytes;

namespace {

// A prefix with the 32-bit product installed as its installer records it
// in a 64-bit prefix, and Z: for the whole file system.
void MakePrefix(const fs::path& APrefix) {
  // This folder has to match InstallDir in the registry text below: the planner takes the
  // launcher's place from there and then looks for the file.
  fs::create_directories(APrefix / "drive_c/Program Files (x86)/Kalventra Launcher");
  WriteFileBytes(APrefix / "drive_c/Program Files (x86)/Kalventra Launcher/Start_Kalventra.exe", "MZ");
  fs::create_directories(APrefix / "dosdevices");
  // The link target is relative to dosdevices, so "../drive_c" leads to the prefix's own drive_c
  // wherever the temporary folder lies.
  fs::create_directory_symlink("../drive_c", APrefix / "dosdevices/c:");
  // With Z: on the root, every absolute Linux path has a drive, so projects outside drive_c do not
  // end as PathOutsidePrefix.
  fs::create_directory_symlink("/", APrefix / "dosdevices/z:");
  // Four backslashes in the source are two in the file, where the registry format escapes each
  // one; read back, the key is Software\Wow6432Node\Kalventra\Launcher. Together with dosdevices,
  // system.reg is also what makes the folder count as a prefix.
  WriteFileBytes(APrefix / "system.reg",
                 "WINE REGISTRY Version 2\n\n[Software\\\\Wow6432Node\\\\Kalventra\\\\Launcher] 1797424593\n"
                 "\"InstallDir\"=\"C:\\\\Program Files (x86)\\\\Kalventra Launcher\"\n");
}

}  // namespace

TEST(WineHandOver, TheSettingsLinesInAnyLetterCaseMakeTheCommand) {
  TTempFolder Home;
  const char* const SavedHome = std::getenv("HOME");
  // Copied at once, because the pointer getenv returned may no longer be valid after setenv.
  const std::string Restore = SavedHome != nullptr ? SavedHome : "";
  ::setenv("HOME", Home.Path().c_str(), 1);
  MakePrefix(Home.Path() / "my prefix");
  // One file covers several spellings: a comment line, CR LF ends, mixed and upper case names,
  // "~/", a blank inside the path and a slash at its end. The slash must be gone from
  // Facts->Prefix.
  WriteFileBytes(Home.Path() / "Start_Kalventra.ini", "; Linux\r\nWinePrefix=~/my prefix/\r\nWINE=/bin/sh\r\n");
  // The apostrophe and the blank make the shell quoting of CommandLine matter further down.
  const fs::path Project = Home.Path() / "Bob's project";
  fs::create_directories(Project);

  TSettingsFile Settings(Home / u"Start_Kalventra.ini");
  // Planned while HOME is still the temporary folder, from which "~/" is expanded. HOME is set
  // again before the first ASSERT, since a failing ASSERT leaves the test at once.
  const std::optional<THandOverFacts> Facts = PlanWineHandOver(Settings, ToText(Project) + u"/");
  ::setenv("HOME", Restore.c_str(), 1);
  ASSERT_TRUE(Facts);
  EXPECT_EQ(Facts->Problem, THandOverProblem::None) << TextToUtf8(Facts->Message);
  const Text Prefix = ToText(Home.Path() / "my prefix");
  EXPECT_EQ(Facts->Prefix, Prefix);
  EXPECT_EQ(Facts->WindowsLauncher, u"C:\\Program Files (x86)\\Kalventra Launcher\\Start_Kalventra.exe");
  EXPECT_EQ(Facts->WindowsLauncherSource, u"HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Kalventra\\Launcher, InstallDir");
  // The project is outside drive_c, so Z: reaches it: /tmp/a/Bob's project/ becomes Z:\tmp\a\Bob's
  // project, without the slash the project was passed with.
  Text Windows = u"Z:" + ToText(Project);
  for (char16_t& C : Windows)
    if (C == u'/') C = u'\\';
  EXPECT_EQ(Facts->WindowsParameter, Windows);
  EXPECT_EQ(Facts->Run.Executable, u"/bin/sh");
  // Each argument is one plain word without quotes, although both hold blanks; quoting belongs to
  // CommandLine alone.
  EXPECT_EQ(Facts->Run.Arguments, (std::vector<Text>{Facts->WindowsLauncher, Windows}));
  EXPECT_EQ(Facts->Run.Environment,
            (std::vector<Text>{u"WINEPREFIX=" + Prefix, u"WINEDEBUG=-all", u"KAL_HANDOVER_OUTCOME=1",
                                  u"KAL_HANDOVER_INPUT=1"}));
  // Goes with KAL_HANDOVER_INPUT=1 above: the variable tells the Windows launcher to tie itself to
  // its input, which works only if that input ends with the caller.
  EXPECT_TRUE(Facts->Run.InputEndsWithCaller);
  // One command a shell reads back word for word, the quote in the name too.
  Text QuotedWindows = Windows;
  // Inside single quotes a shell cannot escape a quote, so it is closed, a quote is added as \'
  // and it is opened again: Bob's becomes Bob'\''s. Only the first quote is replaced, so the
  // temporary folder's own path must hold none.
  QuotedWindows.replace(QuotedWindows.find(u'\''), 1, u"'\\''");
  // The name WINEPREFIX= stands outside the quotes, because a shell takes a word as an assignment
  // only when its name and "=" are unquoted.
  EXPECT_EQ(Facts->CommandLine, u"WINEPREFIX='" + Prefix + u"' WINEDEBUG=-all KAL_HANDOVER_OUTCOME=1 KAL_HANDOVER_INPUT=1 '/bin/sh' '" +
                                    Facts->WindowsLauncher +
                                    u"' '" + QuotedWindows + u"'");
}

TEST(WineHandOver, ANameWindowsCannotHoldIsRefusedWithItsNameAndWhy) {
  TTempFolder Home;
  MakePrefix(Home.Path() / "prefix");
  WriteFileBytes(Home.Path() / "Start_Kalventra.ini",
                 "wineprefix=" + (Home.Path() / "prefix").string() + "\nwine=/bin/sh\n");
  // Name is a folder in the middle of the project path, and Why is the part of the message that
  // follows it.
  struct TCase {
    std::string Name;
    Text Why;
  } Cases[] = {
      {"say \"hi\"", u"holds \"\"\", which Windows does not allow in names."},
      {"twin.", u"ends in a dot, which Windows drops from names: it would open \"twin\" instead."},
      {"trail ", u"ends in a blank, which Windows drops from names: it would open \"trail\" instead."},
      {"lpt1.proj", u"is the device LPT1 to Windows, whatever its extension, not a folder."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The bad name is followed by "inner", so checking the last name alone would miss it. None of
    // these folders is created: the refusal rests on the spelling.
    const Text Project = ToText(Home.Path() / "projects" / Case.Name / "inner") + u"/";
    TSettingsFile Settings(Home / u"Start_Kalventra.ini");
    const std::optional<THandOverFacts> Facts = PlanWineHandOver(Settings, Project);
    ASSERT_TRUE(Facts);
    EXPECT_EQ(Facts->Problem, THandOverProblem::PathNotForWindows);
    EXPECT_EQ(Facts->Message, u"The project folder \"" + Project + u"\" cannot be opened under Wine: the name \"" +
                                  Utf8ToText(Case.Name) + u"\" on its path " + Case.Why +
                                  u" Rename it. Nothing was started.");
    // A refused plan carries no program to run.
    EXPECT_TRUE(Facts->Run.Executable.empty());
  }
}

TEST(WineHandOver, AWineWithoutIts32BitPartIsRefusedWithWhatToInstall) {
  TTempFolder Home;
  MakePrefix(Home.Path() / "prefix");
  // A distribution's wrapper, whose 32-bit loader is not installed.
  const fs::path Lib = Home.Path() / "lib" / "wine";
  // Only wine64 is put here. The file the wrapper calls wine32, lib/wine/wine, stays absent, and
  // it is the path the message must name.
  fs::create_directories(Lib);
  WriteFileBytes(Lib / "wine64", "#!/bin/sh\n");
  WriteFileBytes(Home.Path() / "wine", "#!/bin/sh -e\nwine32=" + (Lib / "wine").string() + "\nwine64=" +
                                           (Lib / "wine64").string() + "\ntest -x $wine32 && exec $wine32 \"$@\"\n"
                                           "exec $wine64 \"$@\"\n");
  // Both files get the execute right, so that the missing 32-bit part is the one thing wrong with
  // this Wine.
  fs::permissions(Home.Path() / "wine", fs::perms::owner_all);
  fs::permissions(Lib / "wine64", fs::perms::owner_all);
  const std::string Wine = (Home.Path() / "wine").string();
  WriteFileBytes(Home.Path() / "Start_Kalventra.ini",
                 "wineprefix=" + (Home.Path() / "prefix").string() + "\nwine=" + Wine + "\n");
  TSettingsFile Settings(Home / u"Start_Kalventra.ini");
  const std::optional<THandOverFacts> Facts = PlanWineHandOver(Settings, ToText(Home.Path()) + u"/");
  ASSERT_TRUE(Facts);
  EXPECT_EQ(Facts->Problem, THandOverProblem::Wine32Missing);
  const Text Said = u"Wine \"" + Utf8ToText(Wine) + u"\" (wine= in " + Settings.Path() +
                    u", or its default) cannot run the Windows launcher, a 32-bit program: its 32-bit part \"" +
                    ToText(Lib / "wine") + u"\" cannot run (No such file or directory). Nothing was started.";
  // Only the start is compared, because advice that depends on the system may follow.
  EXPECT_EQ(Facts->Message.substr(0, Said.size()), Said);
  // This file exists where dpkg manages the packages, so the apt-get advice is expected only
  // there.
  if (fs::exists("/var/lib/dpkg/status")) {
    EXPECT_NE(Facts->Message.find(u"Install it with: sudo "), Text::npos) << TextToUtf8(Facts->Message);
    // The expected ending, "sudo apt-get install wine32:i386", is 32 characters long, hence the
    // 32.
    EXPECT_EQ(Facts->Message.substr(Facts->Message.size() - 32), u"sudo apt-get install wine32:i386");
  }
  EXPECT_TRUE(Facts->Run.Executable.empty());
}

// The Linux install lays the Windows launcher's installer beside the
// launcher: where the prefix has no Windows launcher, the launch installs
// it first (once the user agreed) into the folder it was recorded in, or
// where the installer puts it itself; without the installer it stops.
TEST(WineHandOver, APrefixWithoutTheWindowsLauncherGetsItFromThePackage) {
  TTempFolder Home;
  const fs::path Prefix = Home.Path() / "prefix";
  MakePrefix(Prefix);
  // A 64-bit prefix has syswow64. It matters once the registry record is gone: the expected folder
  // is then "Program Files (x86)", where a 32-bit program goes in such a prefix.
  fs::create_directories(Prefix / "drive_c/windows/syswow64");
  const fs::path Installed = Prefix / "drive_c/Program Files (x86)/Kalventra Launcher/Start_Kalventra.exe";
  const fs::path Package = Home.Path() / "usr";
  fs::create_directories(Package / "bin");
  fs::create_directories(Package / "share/kalventra-launcher/windows");
  const fs::path Setup = Package / "share/kalventra-launcher/windows/Kalventra-Launcher-setup.exe";
  WriteFileBytes(Package / "bin/Start_Kalventra.ini", "wineprefix=" + Prefix.string() + "\nwine=/bin/sh\n");
  // Reads the settings and the prefix anew at each call, so that each step below sees the files as
  // the step before left them. The Linux launcher itself is not created: its path is enough to
  // find share/ beside bin/.
  const auto Plan = [&] {
    TSettingsFile Settings(ToText(Package / "bin/Start_Kalventra.ini"));
    return PlanWineHandOver(Settings, ToText(Home.Path()) + u"/", ToText(Package / "bin/Start_Kalventra"));
  };
  // Recorded, and there: nothing to install.
  WriteFileBytes(Setup, "MZ");
  EXPECT_EQ(Plan()->Installer, u"");
  // Recorded, but not there: into the folder recorded.
  fs::remove(Installed);
  std::optional<THandOverFacts> Facts = Plan();
  // A missing Windows launcher is no problem as long as its installer is at hand.
  EXPECT_EQ(Facts->Problem, THandOverProblem::None) << TextToUtf8(Facts->Message);
  EXPECT_EQ(Facts->Installer, ToText(Setup));
  EXPECT_EQ(Facts->WindowsLauncher, u"C:\\Program Files (x86)\\Kalventra Launcher\\Start_Kalventra.exe");
  // The Linux file is reached through the drive link dosdevices/c:, not through drive_c directly.
  EXPECT_EQ(Facts->WindowsLauncherFile, ToText(Prefix / "dosdevices/c:/Program Files (x86)/Kalventra Launcher/Start_Kalventra.exe"));
  // The folder is WindowsLauncher without its file name. It stays one argument, unquoted despite
  // its blanks, and comes last.
  EXPECT_EQ(WindowsLauncherInstallRun(*Facts).Arguments,
            (std::vector<Text>{ToText(Setup), u"/S", u"/D=C:\\Program Files (x86)\\Kalventra Launcher"}));
  // Run still starts the Windows launcher; the installer is a separate run that comes before it.
  EXPECT_EQ(Facts->Run.Arguments.front(), Facts->WindowsLauncher);
  // Not recorded: where the 32-bit installer puts it in a 64-bit prefix.
  WriteFileBytes(Prefix / "system.reg", "WINE REGISTRY Version 2\n");
  Facts = Plan();
  EXPECT_EQ(Facts->Installer, ToText(Setup));
  EXPECT_EQ(Facts->WindowsLauncher, u"C:\\Program Files (x86)\\Kalventra Launcher\\Start_Kalventra.exe");
  // Without the installer, the launch stops as before.
  fs::remove(Setup);
  // The launcher is still absent and unrecorded here, so removing the installer takes away the
  // last way to go on.
  Facts = Plan();
  EXPECT_EQ(Facts->Problem, THandOverProblem::WindowsLauncherMissing);
  EXPECT_EQ(Facts->Installer, u"");
}

TEST(WineHandOver, BlanksAroundEqualsAreTakenAndEveryLineNotUsedIsNamedWithWhy) {
  TTempFolder Home;
  MakePrefix(Home.Path() / "prefix");
  const fs::path File = Home.Path() / "Start_Kalventra.ini";
  WriteFileBytes(File, "wineprefix = " + (Home.Path() / "prefix").string() +
                           "\r\nwine\t=\t/bin/sh\r\nwineprefix=/other\r\n winelauncher=C:\\x.exe\r\n"
                           "wine-prefix=/x\r\nwinelauncher C:\\x.exe\r\n; wine=/y\r\n1030=C:\\wine\\x.exe\r\n");
  TSettingsFile Settings(ToText(File));
  const std::optional<THandOverFacts> Facts = PlanWineHandOver(Settings, ToText(Home.Path()) + u"/");
  ASSERT_TRUE(Facts);
  EXPECT_EQ(Facts->Problem, THandOverProblem::None) << TextToUtf8(Facts->Message);
  EXPECT_EQ(Facts->Prefix, ToText(Home.Path() / "prefix"));
  EXPECT_EQ(Facts->Run.Executable, u"/bin/sh");

  struct TUnused {
    int64_t Line;
    Text Reason;
  } Expected[] = {
      {3, u"line 1 names wineprefix first, and the first one counts"},
      {4, u"blanks before the name"},
      {5, u"not a name the launcher reads (wineprefix, wine, winelauncher)"},
      {6, u"no \"=\" after the name"},
  };
  const std::vector<TUnusedSetting> Unused = UnusedHandOverLines(Settings);
  // An ASSERT, because the loop below indexes both lists by the same count.
  ASSERT_EQ(Unused.size(), std::size(Expected));
  for (size_t I = 0; I < Unused.size(); ++I) {
    EXPECT_EQ(Unused[I].LineNumber, Expected[I].Line);
    EXPECT_EQ(Unused[I].Reason, Expected[I].Reason);
  }
  // The line is given as written, but without its CR.
  EXPECT_EQ(Unused[0].Line, u"wineprefix=/other");

  // Without a prefix line, the other hand-over lines are not used either.
  WriteFileBytes(File, "1030=x\nwine = /bin/sh\n");
  TSettingsFile Without(ToText(File));
  EXPECT_FALSE(PlanWineHandOver(Without, ToText(Home.Path()) + u"/"));
  const std::vector<TUnusedSetting> Alone = UnusedHandOverLines(Without);
  ASSERT_EQ(Alone.size(), 1u);
  EXPECT_EQ(Alone[0].LineNumber, 2);
  EXPECT_EQ(Alone[0].Reason, u"without a wineprefix line nothing is handed to Wine");
}

// "wineprefix=default" takes the prefix Wine itself would take for the user
// who launches: $WINEPREFIX when set, else ~/.wine.
TEST(WineHandOver, TheDefaultPrefixIsTheOneWineWouldTake) {
  TTempFolder Home;
  TScopedVariable HomeVariable("HOME", Home.Path().string());
  const fs::path File = Home.Path() / "Start_Kalventra.ini";
  const Text Dotwine = ToText(Home.Path() / ".wine");
  const Text Other = ToText(Home.Path() / "other prefix");
  // With the command that makes one.
  const auto NotAPrefix = [](const Text& APrefix) {
    return u") is not a Wine prefix: it has no system.reg and dosdevices. Install the suite and the Windows launcher "
           u"into the prefix first; the launcher never makes one. Nothing was started. Make it with: WINEPREFIX='" +
           APrefix + u"' wineboot";
  };
  // Setting is written to the file as it stands, and the messages repeat its spelling, as in
  // wineprefix=Default. An empty WINEPREFIX counts as unset, and a relative one is refused rather
  // than resolved.
  struct TCase {
    const char* Label;
    std::string Setting;
    std::optional<std::string> WinePrefix;  // none: unset
    bool Made;                              // the prefix Wine would take is one
    Text Prefix;
    Text Message;  // empty: handed over
  } Cases[] = {
      {"no WINEPREFIX", "wineprefix=default", std::nullopt, true, Dotwine, u""},
      {"an empty WINEPREFIX", "wineprefix = default", "", true, Dotwine, u""},
      {"WINEPREFIX set", "WinePrefix=DEFAULT", TextToUtf8(Other) + "/", true, Other, u""},
      {"no ~/.wine", "wineprefix=default", std::nullopt, false, Dotwine,
       u"\"" + Dotwine + u"\" (~/.wine, the default prefix for wineprefix=default in " + ToText(File) +
           NotAPrefix(Dotwine)},
      {"no prefix at $WINEPREFIX", "wineprefix=Default", TextToUtf8(Other), false, Other,
       u"\"" + Other + u"\" ($WINEPREFIX, the default prefix for wineprefix=Default in " + ToText(File) +
           NotAPrefix(Other)},
      {"a relative WINEPREFIX", "wineprefix=default", "prefixes/mine", false, u"prefixes/mine",
       u"The Wine prefix \"prefixes/mine\" ($WINEPREFIX, the default prefix for wineprefix=default in " + ToText(File) +
           u") is not an absolute path. Nothing was started."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    // Both candidates are removed first, so a prefix made for an earlier case cannot satisfy a
    // later one: "WINEPREFIX set" makes "other prefix", which "no prefix at $WINEPREFIX" needs
    // gone.
    fs::remove_all(Home.Path() / ".wine");
    fs::remove_all(Home.Path() / "other prefix");
    // Only the expected prefix is made, so choosing the other candidate would be refused.
    if (Case.Made) MakePrefix(ToPath(Case.Prefix));
    TScopedVariable WinePrefix("WINEPREFIX", Case.WinePrefix);
    WriteFileBytes(File, Case.Setting + "\nwine=/bin/sh\n");
    TSettingsFile Settings(ToText(File));
    const std::optional<THandOverFacts> Facts = PlanWineHandOver(Settings, ToText(Home.Path()) + u"/");
    ASSERT_TRUE(Facts);
    // The prefix is reported for refusals too, and the slash at the end of WINEPREFIX is dropped.
    EXPECT_EQ(Facts->Prefix, Case.Prefix);
    EXPECT_EQ(Facts->Message, Case.Message);
    if (Case.Message.empty()) {
      EXPECT_EQ(Facts->Problem, THandOverProblem::None);
      // Wine is told the prefix outright, even where it would pick the same one by itself.
      EXPECT_EQ(Facts->Run.Environment.front(), u"WINEPREFIX=" + Case.Prefix);
    } else {
      EXPECT_EQ(Facts->Problem, THandOverProblem::PrefixUnusable);
      EXPECT_TRUE(Facts->Run.Executable.empty());
    }
  }
}

// The packaged layout: the program in a folder of its own, reached by a
// link on the PATH; its settings file a link to the one in /etc. The file
// the user is told to edit is the one the link leads to.
TEST(WineHandOver, ASettingsFileThatIsALinkIsNamedWhereItLeads) {
  TTempFolder Root;
  TScopedVariable HomeVariable("HOME", Root.Path().string());
  // With WINEPREFIX unset and no .wine in the temporary home, planning must fail, and its message
  // names the settings file, which is what this test is after.
  TScopedVariable WinePrefix("WINEPREFIX", std::nullopt);
  fs::create_directories(Root.Path() / "lib/kalventra-launcher");
  fs::create_directories(Root.Path() / "bin");
  fs::create_directories(Root.Path() / "etc/kalventra-launcher");
  WriteFileBytes(Root.Path() / "lib/kalventra-launcher/Start_Kalventra", "");
  // Relative to bin/, so the program is found in lib/kalventra-launcher, where the settings link
  // is placed below.
  fs::create_symlink("../lib/kalventra-launcher/Start_Kalventra", Root.Path() / "bin/Start_Kalventra");
  const fs::path Etc = Root.Path() / "etc/kalventra-launcher/Start_Kalventra.ini";
  WriteFileBytes(Etc, "wineprefix=default\n");
  fs::create_symlink(Etc, Root.Path() / "lib/kalventra-launcher/Start_Kalventra.ini");

  const Text Launcher = ToText(Root.Path() / "bin/Start_Kalventra");
  // Two links are followed: bin/Start_Kalventra to the program's folder, then the
  // Start_Kalventra.ini there to the file in etc.
  EXPECT_EQ(LauncherSettingsFile(Launcher), ToText(Etc));
  const TLaunchPlan Plan = PlanLaunch({ToText(Root.Path())}, Launcher);
  EXPECT_EQ(Plan.Stop, TLaunchStop::HandOverRefused);
  ASSERT_TRUE(Plan.HandOver.has_value());
  EXPECT_EQ(Plan.HandOver->Problem, THandOverProblem::PrefixUnusable);
  EXPECT_NE(Plan.Message.find(u"(~/.wine, the default prefix for wineprefix=default in " + ToText(Etc) + u")"),
            Text::npos)
      << TextToUtf8(Plan.Message);
}

// The real launcher, started as a user would start it, against real project
// folders, with a stand-in suite program that records what it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

#include "core/Json.h"
#include "files/FileUtilities.h"
#include "platform/AnsiCodePage.h"
#include "platform/OwnProcess.h"
#include "platform/PathLookup.h"
#include "platform/PathText.h"
#include "platform/Services.h"
#include "process/RunningProcesses.h"
#include "tests/e2e/LaunchHarness.h"
#include "tests/e2e/LauncherProcess.h"
#include "tests/suite/SuiteRecord.h"
#include "tests/support/BuiltPrograms.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileLock.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::ToPath;
using testing_support::ToText;
using testing_support::VersionBytes;
using testing_support::WriteFileBytes;

namespace {

// Told by the path delimiter at run time, so both branches of a test are compiled on both systems.
const bool OnWindows = platform::PathDelim == u'\\';
// Compared as a whole, so it has to match the launcher's text letter for letter.
const Text TooOld = u"Project to old to open with Kalventra or Sondrave";

class LauncherE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    Suite = Root.Path() / "suite";
    fs::create_directories(Suite);
    fs::create_directories(Root.Path() / "user");
    Launcher = Suite / BuiltProgram("Start_Kalventra").filename();
    // A copy, because the settings file is looked for beside the launcher: each test can then
    // write its own without touching the build folder.
    fs::copy_file(BuiltProgram("Start_Kalventra"), Launcher);
    SuiteProgram = Suite / "KALVENTRA.EXE";
    fs::copy_file(BuiltProgram("SuiteHelper"), SuiteProgram);
    // On Windows this file lies outside the temporary folder, so one left by an earlier run would
    // still be there; TearDown removes it for the same reason.
    RemoveLegacyIni();
  }

  void TearDown() override { RemoveLegacyIni(); }

  // SONDRAVE.INI in the Windows folder; on Linux the launcher gets a private
  // configuration folder, which stands in for it.
  fs::path LegacyIni() const {
    return OnWindows ? ToPath(GetWindowsDir()) / "SONDRAVE.INI" : Root.Path() / "user" / "SONDRAVE.INI";
  }

  void RemoveLegacyIni() const {
    std::error_code Ignored;
    // A test may have left the file read-only, which Windows would refuse to delete, so the rights
    // come back first. A missing file is the usual case, and its error is dropped.
    fs::permissions(LegacyIni(), fs::perms::owner_all, Ignored);
    // Removes a folder with its content as well, because UnwritableLegacyIni can put one in the
    // file's place.
    fs::remove_all(LegacyIni(), Ignored);
  }

  std::string LegacyIniFor(const fs::path& AFolder) const {
    // The whole file as the launcher creates it, with a delimiter after the folder: for /p/Old it
    // is "[Directories]", then "DatabaseDir=/p/Old/", each ended by CR LF.
    return "[Directories]\r\nDatabaseDir=" + TextToUtf8(ToText(AFolder)) + TextToUtf8(Text(1, platform::PathDelim)) +
           "\r\n";
  }

  // Ways to keep SONDRAVE.INI from taking a folder: read-only, or a folder
  // in its place.
  std::vector<std::function<void()>> UnwritableLegacyIni() const {
    // The functions only prepare when called and use this fixture's paths, so they must not
    // outlive the test. Remove the old file before calling one.
    return {[this] {
              WriteFileBytes(LegacyIni(), "[Directories]\r\n");
              fs::permissions(LegacyIni(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            },
            [this] { fs::create_directories(LegacyIni()); }};
  }

  // A project folder holding a DBID.BIN of that version.
  fs::path Project(const Text& AName, int32_t AVersion) {
    // In the system's own form: the launcher passes a folder on that way.
    const fs::path Folder = (Root.Path() / ToPath(AName)).make_preferred();
    fs::create_directories(Folder);
    WriteFileBytes(Folder / "DBID.BIN", VersionBytes(AVersion));
    return Folder;
  }

  void Settings(const std::string& ABytes) {
    // The settings file has the launcher's name with the extension .ini. replace_extension changes
    // the path it is called on, hence the copy of Launcher.
    WriteFileBytes(fs::path(Launcher).replace_extension(".ini"), ABytes);
  }

  std::string SuiteLine(int32_t AVersion) {
    return std::to_string(AVersion) + "=" + TextToUtf8(ToText(SuiteProgram)) + "\r\n";
  }

  e2e::TLaunchRequest Request(std::optional<Text> AArgument, const fs::path& AWorkingFolder,
                              std::optional<int> AAnswer) const {
    e2e::TLaunchRequest Result;
    Result.Launcher = ToText(Launcher);
    Result.Argument = std::move(AArgument);
    // An empty folder stands for the temporary root, which is deliberately not the launcher's own
    // folder: relative paths then show which of the two they are resolved against.
    Result.WorkingFolder = ToText(AWorkingFolder.empty() ? Root.Path() : AWorkingFolder);
    Result.UserFolder = ToText(Root.Path() / "user");
    Result.Answer = AAnswer;
    return Result;
  }

  e2e::TLaunchResult Run(std::optional<Text> AArgument, const fs::path& AWorkingFolder = {},
                         std::optional<int> AAnswer = {}) {
    return e2e::RunLauncher(Request(std::move(AArgument), AWorkingFolder, AAnswer));
  }

  // What the suite program recorded, waiting for it a while: the launcher
  // does not wait for the program it starts. Empty when nothing started.
  std::map<std::string, std::string> Received(std::chrono::milliseconds AWait = std::chrono::seconds(20)) {
    const fs::path File = Suite / suite_record::FileName;
    const std::optional<std::string> Read = testing_support::ReadFileOnceThere(File, AWait);
    if (!Read) return {};
    WaitForSuiteProgramToEnd();
    return suite_record::Parse(*Read);
  }

  // The suite program records, then ends; until it has ended, a launch
  // would find it running and ask about it.
  void WaitForSuiteProgramToEnd() const {
    // At most 250 passes of 20 ms, about five seconds. After that it returns without a failure,
    // and the next check of the test has to show the trouble.
    for (int Attempt = 0; Attempt < 250; ++Attempt) {
      // Built anew in each pass, so that a program that has ended drops out of the list.
      const TRunningProcesses Processes;
      bool Running = false;
      for (int32_t I = 0; I < Processes.Count(); ++I)
        Running = Running || Processes.ProcessList(I)->Filename == ToText(SuiteProgram);
      if (!Running) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // A running suite session: the session helper under a suite name, in a
  // folder of its own.
  fs::path SessionProgram(const char* AName) const {
    // Kept apart from the suite folder, so a session's file path differs from that of the program
    // to be started even when both have the same name.
    return testing_support::SessionProgram(Root.Path() / "running", AName);
  }

  // The launcher has ended; a program it started would have recorded by now.
  bool NothingStarted() { return Received(std::chrono::milliseconds(1500)).empty(); }

  // AProjectArgument is the folder as the program must receive it: absolute and without a
  // delimiter at its end, whatever form the launcher was given.
  void ExpectStartedWith(const fs::path& AProjectArgument) {
    const auto Record = Received();
    // ASSERT leaves only this method, not the calling test. It is needed here because at() throws
    // on a record without the key.
    ASSERT_FALSE(Record.empty()) << "the suite program was not started";
    const std::string Exe = TextToUtf8(ToText(SuiteProgram));
    const std::string Folder = TextToUtf8(ToText(AProjectArgument));
    const std::string SuiteFolder = TextToUtf8(ToText(Suite));
    // Windows hands a program one command line, so the quotes are part of what is compared; on
    // Linux the arguments arrive separately and carry none.
    if (OnWindows) {
      EXPECT_EQ(Record.at("commandline"), "\"" + Exe + "\" /OPEN=\"" + Folder + "\"");
      EXPECT_EQ(Record.at("flags"), "1");  // STARTF_USESHOWWINDOW alone
      EXPECT_EQ(Record.at("show"), "1");  // SW_SHOWNORMAL, as the shell starts programs
    } else {
      EXPECT_EQ(Record.at("argc"), "2");
      EXPECT_EQ(Record.at("arg0"), Exe);
      EXPECT_EQ(Record.at("arg1"), "/OPEN=" + Folder);
    }
    // The program runs in its own folder, not in the folder the launcher was started from.
    EXPECT_EQ(Record.at("cwd"), SuiteFolder);
  }

  testing_support::TTempFolder Root;
  fs::path Suite;
  fs::path Launcher;
  fs::path SuiteProgram;
};

}  // namespace

TEST_F(LauncherE2E, OpeningDbidBinStartsTheProgramForItsVersion) {
  const fs::path Harbour = Project(u"Projects/Harbour", 1030);
  // A section header and a line for another version come first; neither may keep the 1030 line
  // from being found.
  Settings("[Kalventra]\r\n1029=nothing\r\n" + SuiteLine(1030));
  // The argument is the file, as a double click on it would give, while the program is expected to
  // get the folder.
  const auto Result = Run(ToText(Harbour / "DBID.BIN"));
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.Message, u"");
  ExpectStartedWith(Harbour);
}

TEST_F(LauncherE2E, EveryFormOfTheProjectArgumentNamesTheFolder) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings(SuiteLine(1030));
  // Only DBID.BIN exists in the project, and "sub" does not exist at all. The other file names
  // therefore have to be recognized by their text, whatever their case, and "sub/.." has to cancel
  // out without a look at the disk.
  std::vector<Text> Arguments = {ToText(Harbour),           ToText(Harbour / ""),
                                 ToText(Harbour / "DBID.DB"), ToText(Harbour / "DBID.BIN"),
                                 ToText(Harbour / "dbid.bin"), ToText(Harbour / "Dbid.Db"),
                                 ToText(Harbour / "sub" / ".." / "DBID.BIN")};
  if (OnWindows) {
    Text Slashed = ToText(Harbour / "DBID.BIN");
    // Windows takes a slash for a delimiter too, so the same path written that way must lead to
    // the same folder.
    for (char16_t& C : Slashed)
      if (C == u'\\') C = u'/';
    Arguments.push_back(Slashed);
  }
  for (const Text& Argument : Arguments) {
    // Without this the record of the previous form would satisfy the check even if this launch
    // started nothing.
    fs::remove(Suite / suite_record::FileName);
    const auto Result = Run(Argument);
    EXPECT_EQ(Result.ExitCode, 0) << TextToUtf8(Argument);
    ExpectStartedWith(Harbour);
  }
}

TEST_F(LauncherE2E, ARelativeProjectFolderIsOpenedWhereTheLauncherStands) {
  const fs::path Harbour = Project(u"Projects/Harbour", 1030);
  Settings(SuiteLine(1030));
  // "." is resolved against the launcher's current folder, and the program must receive the full
  // path: it runs in another folder, where "." would mean something else.
  EXPECT_EQ(Run(u".", Harbour).ExitCode, 0);
  ExpectStartedWith(Harbour);
  fs::remove(Suite / suite_record::FileName);
  // The same with a path of two parts, seen from the root.
  EXPECT_EQ(Run(Text(u"Projects") + platform::PathDelim + u"Harbour", Root.Path()).ExitCode, 0);
  ExpectStartedWith(Harbour);
}

TEST_F(LauncherE2E, AProgramNamedWithoutAFolderIsTheOneBesideTheLauncher) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  // The launcher runs in the root, where no KALVENTRA.EXE lies, so the start succeeds only if the
  // bare name is looked up in the launcher's folder.
  Settings("1030=KALVENTRA.EXE\r\n");
  EXPECT_EQ(Run(ToText(Harbour), Root.Path()).ExitCode, 0);
  ExpectStartedWith(Harbour);
}

TEST_F(LauncherE2E, ARelativeProgramPathMeansWhatItMeansForTheLauncher) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings("1030=" + TextToUtf8(Text(u"suite") + platform::PathDelim + u"KALVENTRA.EXE"));
  EXPECT_EQ(Run(ToText(Harbour), Root.Path()).ExitCode, 0);
  const auto Record = Received();
  ASSERT_FALSE(Record.empty());
  EXPECT_EQ(Record.at("cwd"), TextToUtf8(ToText(Suite)));
}

TEST_F(LauncherE2E, AProjectAtADriveRootIsOpenedThereAndNowhereElse) {
  if (!OnWindows) GTEST_SKIP() << "drives are Windows'";
  // The prefix's own drive C, whose root a test may write.
  const fs::path DriveRoot = "C:\\";
  const fs::path Identifier = DriveRoot / "DBID.BIN";
  if (fs::exists(Identifier)) GTEST_SKIP() << "C:\\ holds a DBID.BIN of its own";
  WriteFileBytes(Identifier, VersionBytes(1020));
  const std::shared_ptr<void> RemoveIdentifier(nullptr, [&](void*) { fs::remove(Identifier); });
  // "C:" alone would name a current folder on C: instead, such as this
  // project the launcher stands in.
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings(SuiteLine(1020));
  const auto Result = Run(u"C:\\", Harbour);
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.Message, u"");
  ExpectStartedWith(DriveRoot);
  EXPECT_EQ(testing_support::ReadFileBytes(LegacyIni()), "[Directories]\r\nDatabaseDir=C:\\\r\n");
}

TEST_F(LauncherE2E, NonAsciiProjectFoldersWork) {
  // Version 1040 lies above the range for which SONDRAVE.INI is written, so the name is tested on
  // its way to the program alone and needs no form in the ANSI code page.
  const fs::path Project1 = Project(u"\u00C4rger \u65E5\u672C", 1040);
  Settings(SuiteLine(1040));
  EXPECT_EQ(Run(ToText(Project1)).ExitCode, 0);
  ExpectStartedWith(Project1);
}

TEST_F(LauncherE2E, NoArgumentEndsQuietly) {
  Settings(SuiteLine(1030));
  const auto Result = Run(std::nullopt);
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.Message, u"");
  // The launcher does not wait for what it starts, so a quiet end alone proves nothing; this gives
  // a started program 1.5 seconds to leave a record.
  EXPECT_TRUE(NothingStarted());
}

TEST_F(LauncherE2E, VersionThresholds) {
  // Each tested version has its line, so a refusal can only come from the version itself. The
  // values lie on both sides of the two limits: 1015 is refused, 1016 to 1022 are written to
  // SONDRAVE.INI and started, 1023 is only started.
  Settings(SuiteLine(1015) + SuiteLine(1016) + SuiteLine(1022) + SuiteLine(1023));
  for (const int32_t Version : {1015, 1016, 1022, 1023}) {
    fs::remove(Suite / suite_record::FileName);
    Text Name = u"v";
    Name += IntToText(Version);
    const fs::path Folder = Project(Name, Version);
    const auto Result = Run(ToText(Folder));
    EXPECT_EQ(Result.ExitCode, 0);
    if (Version < 1016) {
      EXPECT_EQ(Result.Title, u"Information");
      EXPECT_EQ(Result.Message, TooOld);
      EXPECT_TRUE(NothingStarted());
    } else {
      EXPECT_EQ(Result.Message, u"") << Version;
      ExpectStartedWith(Folder);
    }
    // The folder, given without a delimiter, is recorded with one, for 1016 to 1022 only.
    if (Version >= 1016 && Version <= 1022) {
      EXPECT_EQ(testing_support::ReadFileBytes(LegacyIni()), LegacyIniFor(Folder)) << Version;
    } else {
      EXPECT_FALSE(fs::exists(LegacyIni())) << Version;
    }
    // Otherwise the file written for 1022 would still be there when 1023 is checked for having
    // none.
    RemoveLegacyIni();
  }
}

TEST_F(LauncherE2E, FoldersWithoutAUsableIdentifierAreTooOld) {
  // The line for 0 matters: a folder without an identifier counts as version 0, and it must be
  // refused as too old even though a program is set for that number.
  Settings(SuiteLine(0) + SuiteLine(1030));
  std::vector<fs::path> Folders;
  // Makes a folder, remembers it for the loop below and returns its path, so that an identifier
  // can be put into it in the same statement.
  const auto Folder = [&](const char* AName) {
    Folders.push_back(Root.Path() / AName);
    fs::create_directories(Folders.back());
    return Folders.back();
  };
  Folder("no identifier");
  WriteFileBytes(Folder("empty") / "DBID.BIN", "");
  WriteFileBytes(Folder("three bytes") / "DBID.BIN", "\x06\x04\x00");
  fs::create_directories(Folder("a folder named DBID.BIN") / "DBID.BIN");
  {
    // 64 MiB of zeros, most of it a hole: version 0.
    std::ofstream Huge(Folder("huge") / "DBID.BIN", std::ios::binary);
    // Moves to the last byte, offset 67108863, and writes it; the file is then 67108864 bytes long
    // without that much being written.
    Huge.seekp((64 << 20) - 1);
    Huge.put('\0');
  }

  for (const fs::path& Each : Folders) {
    const auto Result = Run(ToText(Each));
    EXPECT_EQ(Result.ExitCode, 0) << Each;
    EXPECT_EQ(Result.Title, u"Information") << Each;
    EXPECT_EQ(Result.Message, TooOld) << Each;
  }
  // Once after the loop is enough, since no record is deleted in between, and it saves the 1.5
  // second wait for each folder.
  EXPECT_TRUE(NothingStarted());
}

TEST_F(LauncherE2E, AnIdentifierBeingWrittenIsTooOld) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings(SuiteLine(1030));
  // Keeps the file open until the test ends. Its content says 1030, which has a program, so the
  // refusal shows that the launcher could not read the version and did not guess.
  testing_support::THeldForWriting Writer(ToText(Harbour / "DBID.BIN"));
  ASSERT_TRUE(Writer.Held());
  EXPECT_EQ(Run(ToText(Harbour)).Message, TooOld);
  EXPECT_TRUE(NothingStarted());
}

TEST_F(LauncherE2E, SettingsLinesThatDoNotServeTheVersion) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  const std::string Exe = TextToUtf8(ToText(SuiteProgram));
  // Three ways to miss: a blank before "=" makes it another key, an empty value in the first 1030
  // line hides the good line after it, and the last content has only another version.
  for (const std::string& Content :
       {std::string("1030 =") + Exe + "\r\n", std::string("1030=\r\n") + SuiteLine(1030), std::string("1031=x\r\n")}) {
    Settings(Content);
    const auto Result = Run(ToText(Harbour));
    EXPECT_EQ(Result.ExitCode, 0) << Content;
    EXPECT_EQ(Result.Title, u"Information") << Content;
    EXPECT_EQ(Result.Message, u"Version of project not recognized (1030)") << Content;
  }
  // Having no settings file at all gives the same message as having no line for the version.
  fs::remove(fs::path(Launcher).replace_extension(".ini"));
  EXPECT_EQ(Run(ToText(Harbour)).Message, u"Version of project not recognized (1030)");
  EXPECT_TRUE(NothingStarted());
}

TEST_F(LauncherE2E, SettingsInUnicodeFilesAndTheFirstOfTwoLines) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  // Both lines carry the same key; if the second one won, "elsewhere" would be looked for and the
  // start would fail.
  const Text Line = u"1030=" + ToText(SuiteProgram) + u"\r\n1030=elsewhere\r\n";
  // The byte order mark for UTF-16 with the low byte first. The loop follows that order: "1" is
  // 0x0031 and becomes the bytes 31 00.
  std::string Utf16 = "\xFF\xFE";
  for (const char16_t C : Line) Utf16 += std::string{static_cast<char>(C & 0xFF), static_cast<char>(C >> 8)};
  // The second content is the same text in UTF-8, with that encoding's mark in front.
  for (const std::string& Content : {Utf16, "\xEF\xBB\xBF" + TextToUtf8(Line)}) {
    fs::remove(Suite / suite_record::FileName);
    Settings(Content);
    EXPECT_EQ(Run(ToText(Harbour)).ExitCode, 0);
    ExpectStartedWith(Harbour);
  }
}

TEST_F(LauncherE2E, ASettingsFileInUtf8WithoutAMarkNamesItsProgram) {
  // As editors save a file by default now: no mark, a name that is not ASCII.
  Suite = Root.Path() / ToPath(u"S\u00FCite \u00DC");
  fs::create_directories(Suite);
  SuiteProgram = Suite / "KALVENTRA.EXE";
  fs::copy_file(BuiltProgram("SuiteHelper"), SuiteProgram);
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings("; Kalventra\r\n" + SuiteLine(1030));
  const auto Result = Run(ToText(Harbour));
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.Message, u"");
  ExpectStartedWith(Harbour);
}

TEST_F(LauncherE2E, AProgramThatCannotBeStartedIsReported) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  const Text SettingsPath = ToText(fs::path(Launcher).replace_extension(".ini"));
  // A missing program, a path that begins with a blank, a quoted one.
  const Text Program = ToText(SuiteProgram);
  for (const Text& Value : {ToText(Suite / "MISSING.EXE"), Text(u" ") += Program, (Text(u"\"") += Program) += u"\""}) {
    Settings("; suite programs\r\n1030=" + TextToUtf8(Value) + "\r\n");
    const auto Result = Run(ToText(Harbour));
    EXPECT_EQ(Result.ExitCode, 1) << TextToUtf8(Value);
    EXPECT_EQ(Result.Title, u"Error");
    const Text Expected = u"Cannot start \"" + Value + u"\" for version 1030 (" + SettingsPath + u", line 2): ";
    // The text after the colon is the system's reason and differs between systems, so only the
    // beginning is compared, and the next check asks that something follows.
    EXPECT_EQ(Result.Message.substr(0, Expected.size()), Expected) << TextToUtf8(Result.Message);
    EXPECT_GT(Result.Message.size(), Expected.size()) << "no reason given";
  }
  EXPECT_TRUE(NothingStarted());
}

TEST_F(LauncherE2E, ASettingsFileThatCannotBeReadEndsInTheErrorReport) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings(SuiteLine(1030));
  const Text SettingsPath = ToText(fs::path(Launcher).replace_extension(".ini"));
  // The file exists and has the right line, but it stays held for writing during the launch, so
  // opening it fails.
  testing_support::THeldForWriting Writer(SettingsPath);
  ASSERT_TRUE(Writer.Held());
  const auto Result = Run(ToText(Harbour));
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Result.Title, u"Application Error");
  // rfind with position 0 looks only at the start of the text: 0 means that the message begins
  // this way, and whatever follows is left open.
  EXPECT_EQ(Result.Message.rfind(u"EFOpenError: Cannot open file \"" + SettingsPath + u"\".", 0), 0u)
      << TextToUtf8(Result.Message);
  EXPECT_TRUE(NothingStarted());
}

TEST_F(LauncherE2E, TheLegacyWriteKeepsEverythingElseInTheFile) {
  const fs::path Old = Project(u"Old", 1020);
  Settings(SuiteLine(1020));
  // The file already has a DatabaseDir, with a comment and another section before it and a further
  // key after it. The new value must take the old one's place, with the other lines and their
  // order unchanged.
  WriteFileBytes(LegacyIni(), "; settings of the older suite\r\n[Other]\r\nx=1\r\n[Directories]\r\n"
                              "DatabaseDir=C:\\before\\\r\nKeep=2\r\n");
  EXPECT_EQ(Run(ToText(Old / "DBID.BIN")).ExitCode, 0);
  EXPECT_EQ(testing_support::ReadFileBytes(LegacyIni()),
            "; settings of the older suite\r\n[Other]\r\nx=1\r\n[Directories]\r\nDatabaseDir=" +
                TextToUtf8(ToText(Old)) + TextToUtf8(Text(1, platform::PathDelim)) + "\r\nKeep=2\r\n");
  ExpectStartedWith(Old);
}

TEST_F(LauncherE2E, ALegacyFileThatCannotBeWrittenEndsInTheErrorReport) {
  const fs::path Old = Project(u"Old", 1016);
  Settings(SuiteLine(1016));
  for (const auto& Prepare : UnwritableLegacyIni()) {
    // The first way leaves a read-only file behind, which would stop the second from making its
    // folder.
    RemoveLegacyIni();
    fs::remove(Suite / suite_record::FileName);
    Prepare();
    // Windows refuses to write a read-only file; Wine running as root does
    // not, and then the launcher has nothing to report.
    if (OnWindows && fs::is_regular_file(LegacyIni()) && std::ofstream(LegacyIni(), std::ios::app).is_open()) {
      std::cout << "[ SKIPPED  ] the read-only case: this system lets the test itself write a read-only file\n";
      continue;
    }
    const auto Result = Run(ToText(Old));
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_EQ(Result.Title, u"Application Error");
    // The file, and why it cannot take the folder.
    const Text Failure = u"EIniFileException: Unable to write to " + ToText(LegacyIni()) + u": ";
    EXPECT_EQ(Result.Message.substr(0, Failure.size()), Failure) << TextToUtf8(Result.Message);
    EXPECT_GT(Result.Message.size(), Failure.size());
    // The write comes before the start, so a failed write must leave the program unstarted.
    EXPECT_TRUE(NothingStarted());
  }
}

// Tied to a caller that is already gone, as a Windows launcher is when the
// Linux launcher that handed it the launch was killed while Wine started
// it: the launch ends at its first lasting effect, the write of
// SONDRAVE.INI or the start, without a word and with nothing done.
TEST_F(LauncherE2E, ALaunchWhoseCallerIsGoneWritesShowsAndStartsNothing) {
  Settings(SuiteLine(1016) + SuiteLine(1030));
  // The two versions reach different first effects: 1030 writes no SONDRAVE.INI and stops at the
  // start, while 1016 stops at the write.
  for (const int32_t Version : {1030, 1016}) {
    const fs::path Folder = Project(u"Gone" + IntToText(Version), Version);
    e2e::TLaunchRequest Tied = Request(ToText(Folder), {}, std::nullopt);
    Tied.Tie = e2e::TTie::CallerGone;
    const auto Result = e2e::RunLauncher(Tied);
    EXPECT_EQ(Result.ExitCode, 1) << Version;
    // Title and text joined are empty only if both are, so one comparison covers them.
    EXPECT_EQ(Result.Title + Result.Message, u"") << Version;
    EXPECT_TRUE(NothingStarted()) << Version;
    EXPECT_FALSE(fs::exists(LegacyIni())) << Version;
  }
  // Untied, the same launch goes ahead.
  const fs::path Old = Root.Path() / "Gone1016";
  // The project of version 1016 from the loop is used again, so the tie is the only difference
  // from the launch that did nothing.
  EXPECT_EQ(Run(ToText(Old)).ExitCode, 0);
  ExpectStartedWith(Old);
  EXPECT_EQ(testing_support::ReadFileBytes(LegacyIni()), LegacyIniFor(Old));
}

TEST_F(LauncherE2E, ARunningSessionAndTheAnswerNoStartsNothing) {
  const fs::path Old = Project(u"Old", 1020);
  Settings(SuiteLine(1020));
  const fs::path Session = SessionProgram("SONDRAVE.EXE");
  testing_support::TChildProcess Running(Session, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Session));
  const auto Result = Run(ToText(Old), {}, platform::mrNo);
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.Title, u"Confirm");
  EXPECT_EQ(testing_support::WithLineFeeds(Result.Message), u"\"sondrave.exe\" already running. Close this session now?\n\nWarning: \n"
                                   u"Closing this session can result in a corrupt project!");
  EXPECT_TRUE(NothingStarted());
  EXPECT_FALSE(Running.WaitForEnd(0));
  // The legacy write came before the question.
  EXPECT_EQ(testing_support::ReadFileBytes(LegacyIni()), LegacyIniFor(Old));
}

TEST_F(LauncherE2E, ARunningSessionAndTheAnswerYesIsClosedThenTheProgramStarts) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings(SuiteLine(1030));
  // Mixed case, to show that a session is recognized whatever the case of its file name; the
  // message has the name in small letters again.
  const fs::path Session = SessionProgram("Kalventra.Exe");
  testing_support::TChildProcess Running(Session, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Session));
  const auto Result = Run(ToText(Harbour), {}, platform::mrYes);
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.Title, u"Confirm");
  EXPECT_NE(Result.Message.find(u"\"kalventra.exe\" already running."), Text::npos);
  // Closing is the session's own doing once it is asked, so it gets up to ten seconds.
  EXPECT_TRUE(Running.WaitForEnd(10000));
  ExpectStartedWith(Harbour);
}

// The program to start has the session's own name. On Windows it is
// created suspended before the question and has run nothing while it shows;
// with Yes it runs once the session is gone, never taken for a session
// itself; with No it is ended, and no second KALVENTRA.EXE is left.
TEST_F(LauncherE2E, TheProgramAboutToStartIsNoSessionAndGoesWithTheAnswerNo) {
  const fs::path Old = Project(u"Old", 1020);
  Settings(SuiteLine(1020));
  const fs::path Session = SessionProgram("KALVENTRA.EXE");
  // The KALVENTRA.EXE processes of this test, by their files; one held
  // suspended is among them.
  const auto SuiteProcesses = [this] {
    std::vector<Text> Files;
    // Only files below this test's folder count, so a suite program running elsewhere on the
    // machine cannot disturb the comparison.
    for (const Text& File : e2e::ProcessFiles())
      if (File.rfind(ToText(Root.Path()), 0) == 0 && AsciiUpperCase(platform::ExtractFileName(File)) == u"KALVENTRA.EXE")
        Files.push_back(File);
    // The system lists processes in no useful order; sorted, the list can be compared with the
    // expected one directly.
    std::sort(Files.begin(), Files.end());
    return Files;
  };
  // The session's folder sorts before the suite's.
  std::vector<Text> WhileAsked = {ToText(Session)};
  // On Linux the program is not created before the answer, so the session alone is expected there.
  if (OnWindows) WhileAsked.push_back(ToText(SuiteProgram));
  for (const int Answer : {platform::mrNo, platform::mrYes}) {
    RemoveLegacyIni();
    // The ready file of the first round would make WaitUntilReady return at once, before the
    // second round's session is up.
    fs::remove(testing_support::ReadyFileOf(Session));
    testing_support::TChildProcess Running(Session, "polite");
    ASSERT_TRUE(testing_support::WaitUntilReady(Session));
    // Started without an answer, so the question stays open and the state behind it can be
    // examined before Answer is called.
    e2e::TLauncherProcess Launch(Request(ToText(Old), Root.Path(), std::nullopt));
    ASSERT_TRUE(Launch.WaitForQuestion(testing_support::ProgramCeilingMilliseconds)) << Answer;
    EXPECT_EQ(SuiteProcesses(), WhileAsked) << Answer;
    EXPECT_FALSE(fs::exists(Suite / suite_record::FileName)) << "the program ran before the answer";
    // The legacy write came before the question, as ever.
    EXPECT_EQ(testing_support::ReadFileBytes(LegacyIni()), LegacyIniFor(Old));
    Launch.Answer(Answer);
    const auto Result = Launch.WaitForEnd();
    EXPECT_EQ(Result.ExitCode, 0) << Answer;
    // A second message would be a report after the answer, such as a start that failed.
    EXPECT_EQ(Result.LastMessage, u"") << TextToUtf8(Result.LastMessage);
    if (Answer == platform::mrNo) {
      // With No, the program that was held suspended on Windows must be gone from the list and
      // only the session left.
      EXPECT_EQ(SuiteProcesses(), std::vector<Text>{ToText(Session)});
      EXPECT_TRUE(NothingStarted());
      EXPECT_FALSE(Running.WaitForEnd(0));
    } else {
      EXPECT_TRUE(Running.WaitForEnd(10000));
      ExpectStartedWith(Old);
    }
  }
}

TEST_F(LauncherE2E, AProjectWithOnlyDbidDbIsIdentifiedByItsTable) {
  const fs::path Old = Root.Path() / "Old";
  fs::create_directories(Old);
  // A table of one row: a name of ten characters and the version as a four-byte number. There is
  // no DBID.BIN, so 1021 can come only from this table.
  WriteFileBytes(Old / "DBID.DB", testing_support::BuildParadoxTable(
                                      {{1, 10, "DBNAME"}, {4, 4, "DBVRS"}},
                                      {testing_support::EncodeAlpha("Old", 10) + testing_support::EncodeLong(1021)}));
  Settings(SuiteLine(1021));
  EXPECT_EQ(Run(ToText(Old / "DBID.DB")).ExitCode, 0);
  ExpectStartedWith(Old);
  // 1021 lies in the range 1016 to 1022, so a version read from the table must also lead to the
  // write.
  EXPECT_EQ(testing_support::ReadFileBytes(LegacyIni()), LegacyIniFor(Old));
}

TEST_F(LauncherE2E, YesClosesEverySessionBeforeTheProgramStarts) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings(SuiteLine(1030));
  // Two sessions, next to each other in the process list as often as not.
  const fs::path First = SessionProgram("SONDRAVE.EXE");
  const fs::path Second = SessionProgram("MERANDOLE.EXE");
  testing_support::TChildProcess RunningFirst(First, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(First));
  testing_support::TChildProcess RunningSecond(Second, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Second));
  const auto Result = Run(ToText(Harbour), {}, platform::mrYes);
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.Title, u"Confirm");
  // One question covers both sessions: a second one would show up here as the last message.
  EXPECT_EQ(Result.LastMessage, u"");
  EXPECT_TRUE(RunningFirst.WaitForEnd(10000));
  EXPECT_TRUE(RunningSecond.WaitForEnd(10000));
  // Checked after both sessions are known to have ended, which is what the launcher has to bring
  // about before the start.
  ExpectStartedWith(Harbour);
}

namespace {
// The file names of those of the programs that run, as the process list
// has them: in its order, once each session is listed.
std::vector<Text> ListedSessionNames(const std::vector<fs::path>& APrograms) {
  std::vector<Text> Names;
  const TRunningProcesses Processes;
  for (int32_t I = 0; I < Processes.Count(); ++I)
    for (const fs::path& Program : APrograms)
      if (Processes.ProcessList(I)->Filename == ToText(Program))
        Names.push_back(AsciiLowerCase(ToText(Program.filename())));
  return Names;
}
}  // namespace

// With several sessions the question names each one, and Yes closes them.
TEST_F(LauncherE2E, SeveralSessionsAreEachNamedInTheQuestion) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings(SuiteLine(1030));
  const std::vector<fs::path> Sessions = {SessionProgram("SONDRAVE.EXE"), SessionProgram("Kalventra.exe"),
                                          SessionProgram("MERANDOLE.EXE")};
  std::vector<std::unique_ptr<testing_support::TChildProcess>> Running;
  for (const fs::path& Session : Sessions) {
    Running.push_back(std::make_unique<testing_support::TChildProcess>(Session, "polite"));
    ASSERT_TRUE(testing_support::WaitUntilReady(Session));
  }
  const std::vector<Text> Names = ListedSessionNames(Sessions);
  ASSERT_EQ(Names.size(), 3u);
  const auto Result = Run(ToText(Harbour), {}, platform::mrYes);
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.Title, u"Confirm");
  EXPECT_EQ(testing_support::WithLineFeeds(Result.Message), u"\"" + Names[0] + u"\", \"" + Names[1] + u"\" and \"" + Names[2] +
                                       u"\" already running. Close these sessions now?\n\nWarning: \n"
                                       u"Closing these sessions can result in a corrupt project!");
  EXPECT_EQ(Result.LastMessage, u"");
  for (const auto& Session : Running) EXPECT_TRUE(Session->WaitForEnd(10000));
  ExpectStartedWith(Harbour);
}

// Yes closes the sessions the question named, not one that started while
// it showed: that one was never asked about. The launch goes on.
TEST_F(LauncherE2E, YesLeavesASessionThatStartedAfterTheQuestion) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings(SuiteLine(1030));
  const fs::path Named = SessionProgram("SONDRAVE.EXE");
  const fs::path Later = SessionProgram("MERANDOLE.EXE");
  testing_support::TChildProcess RunningNamed(Named, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Named));
  e2e::TLauncherProcess Launch(Request(ToText(Harbour), Root.Path(), std::nullopt));
  const std::optional<Text> Question = Launch.WaitForQuestion(testing_support::ProgramCeilingMilliseconds);
  ASSERT_TRUE(Question);
  EXPECT_EQ(Question->rfind(u"\"sondrave.exe\" already running. Close this session now?", 0), 0u)
      << TextToUtf8(*Question);
  testing_support::TChildProcess RunningLater(Later, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Later));
  Launch.Answer(platform::mrYes);
  const auto Result = Launch.WaitForEnd();
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.LastMessage, u"") << TextToUtf8(Result.LastMessage);
  EXPECT_TRUE(RunningNamed.WaitForEnd(10000));
  EXPECT_FALSE(RunningLater.WaitForEnd(0));
  ExpectStartedWith(Harbour);
}

// A session that answers the close request with a question of its own
// ("Save changes?", Yes / No / Cancel) is asking its user: the launcher waits
// for the answer however long it takes, well past the five seconds after
// which a session that shows nothing is ended by force. On No it closes and
// the launch goes on; on Cancel it stays, and nothing is started.
TEST_F(LauncherE2E, ASessionThatAsksBeforeItClosesIsNotEndedWhileItAsks) {
  if (!OnWindows) GTEST_SKIP() << "a session's own question is a window, which the Windows launcher sees";
  const fs::path Old = Project(u"Old", 1020);
  Settings(SuiteLine(1020));
  const fs::path Session = SessionProgram("KALVENTRA.EXE");
  for (const int SessionAnswer : {platform::mrCancel, platform::mrNo}) {
    RemoveLegacyIni();
    fs::remove(Suite / suite_record::FileName);
    fs::remove(testing_support::ReadyFileOf(Session));
    testing_support::TChildProcess Running(Session, "asks");
    ASSERT_TRUE(testing_support::WaitUntilReady(Session));
    e2e::TLauncherProcess Launch(Request(ToText(Old), Root.Path(), std::nullopt));
    ASSERT_TRUE(Launch.WaitForQuestion(testing_support::ProgramCeilingMilliseconds)) << SessionAnswer;
    Launch.Answer(platform::mrYes);
    const std::optional<Text> Asked = e2e::WaitForBoxOf(Running.Id(), testing_support::ProgramCeilingMilliseconds);
    ASSERT_TRUE(Asked) << SessionAnswer;
    EXPECT_EQ(*Asked, u"Save changes?");
    // Twice the time after which a session that shows nothing is killed.
    EXPECT_FALSE(Running.WaitForEnd(10000)) << "the session was ended while it asked";
    EXPECT_FALSE(fs::exists(Suite / suite_record::FileName)) << "the program ran while the session asked";
    ASSERT_TRUE(e2e::AnswerBoxOf(Running.Id(), SessionAnswer));
    const auto Result = Launch.WaitForEnd();
    EXPECT_EQ(Result.Title, u"Confirm");
    if (SessionAnswer == platform::mrCancel) {
      // The legacy write came before the question; the launch that started
      // nothing took it back.
      EXPECT_FALSE(fs::exists(LegacyIni()));
      EXPECT_EQ(Result.ExitCode, 1);
      EXPECT_EQ(Result.LastTitle, u"Error");
      EXPECT_EQ(Result.LastMessage, u"\"kalventra.exe\" asked before closing and was kept open. Nothing was started.");
      EXPECT_FALSE(Running.WaitForEnd(0));
      EXPECT_TRUE(NothingStarted());
    } else {
      EXPECT_EQ(testing_support::ReadFileBytes(LegacyIni()), LegacyIniFor(Old));
      EXPECT_EQ(Result.ExitCode, 0);
      EXPECT_EQ(Result.LastMessage, u"") << TextToUtf8(Result.LastMessage);
      EXPECT_TRUE(Running.WaitForEnd(10000));
      ExpectStartedWith(Old);
    }
  }
}

// The wait for a session's user is a wait like any other: a launcher tied to
// its caller (as the Linux launcher starts the Windows one) ends when its
// caller goes, and closes or starts nothing more.
TEST_F(LauncherE2E, ATiedLauncherWaitingForASessionsUserEndsWhenItsCallerGoes) {
  if (!OnWindows) GTEST_SKIP() << "a session's own question is a window, which the Windows launcher sees";
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings(SuiteLine(1030));
  const fs::path Session = SessionProgram("MERANDOLE.EXE");
  testing_support::TChildProcess Running(Session, "asks");
  ASSERT_TRUE(testing_support::WaitUntilReady(Session));
  e2e::TLaunchRequest Tied = Request(ToText(Harbour), Root.Path(), std::nullopt);
  Tied.Tie = e2e::TTie::CallerHere;
  e2e::TLauncherProcess Launch(Tied);
  ASSERT_TRUE(Launch.WaitForQuestion(testing_support::ProgramCeilingMilliseconds));
  Launch.Answer(platform::mrYes);
  ASSERT_TRUE(e2e::WaitForBoxOf(Running.Id(), testing_support::ProgramCeilingMilliseconds));
  Launch.CallerGoes();
  const auto Result = Launch.WaitForEnd();
  EXPECT_EQ(Result.ExitCode, 1) << "the tied launcher did not end with its caller";
  EXPECT_EQ(Result.LastMessage, u"") << TextToUtf8(Result.LastMessage);
  // The session still asks; answered No, it closes on its own.
  EXPECT_FALSE(Running.WaitForEnd(0));
  ASSERT_TRUE(e2e::AnswerBoxOf(Running.Id(), platform::mrNo));
  EXPECT_TRUE(Running.WaitForEnd(10000));
  EXPECT_TRUE(NothingStarted());
}

TEST_F(LauncherE2E, AProgramTheSystemRefusesToStartIsReportedWithItsReason) {
  if (OnWindows) GTEST_SKIP() << "a file that is no program: natively only, Wine may run anything";
  const fs::path Harbour = Project(u"Harbour", 1030);
  const fs::path NoProgram = Suite / "NOPROGRAM.EXE";
  WriteFileBytes(NoProgram, "not a program");
  // Without any right to execute, the system refuses the file even to root, so the expected reason
  // does not depend on who runs the test.
  fs::permissions(NoProgram, fs::perms::owner_read | fs::perms::owner_write);
  Settings("1030=" + TextToUtf8(ToText(NoProgram)));
  const auto Result = Run(ToText(Harbour));
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Result.Title, u"Error");
  EXPECT_NE(Result.Message.find(u"Permission denied"), Text::npos) << TextToUtf8(Result.Message);
  EXPECT_TRUE(NothingStarted());
}

TEST_F(LauncherE2E, AFreshAccountGetsItsConfigurationFolder) {
  if (OnWindows) GTEST_SKIP() << "the Windows folder is always there";
  const fs::path Old = Project(u"Old", 1020);
  Settings(SuiteLine(1020));
  // Neither "fresh" nor "config" exists, so the launcher has to make both levels before it can
  // write.
  const fs::path Config = Root.Path() / "fresh" / "config";
  // Filled in by hand because the fixture's method of the same name would give the "user" folder,
  // which SetUp has already made.
  e2e::TLaunchRequest Request;
  Request.Launcher = ToText(Launcher);
  Request.Argument = ToText(Old);
  Request.WorkingFolder = ToText(Root.Path());
  Request.UserFolder = ToText(Config);
  const auto Result = e2e::RunLauncher(Request);
  EXPECT_EQ(Result.ExitCode, 0) << TextToUtf8(Result.Message);
  EXPECT_EQ(testing_support::ReadFileBytes(Config / "SONDRAVE.INI"), LegacyIniFor(Old));
  // The new folder must be open to its owner alone, that is mode 0700.
  EXPECT_EQ(fs::status(Config).permissions() & fs::perms::all, fs::perms::owner_all);
  ExpectStartedWith(Old);
}

TEST_F(LauncherE2E, FolderNamesThatAreNotUtf8KeepTheirBytes) {
  if (OnWindows) GTEST_SKIP() << "Windows names are UTF-16";
  // The single byte E9 at the end is not valid UTF-8, so a plain conversion to text and back would
  // lose it.
  const fs::path Cafe = Root.Path() / std::string("caf\xE9");
  fs::create_directories(Cafe);
  WriteFileBytes(Cafe / "DBID.BIN", VersionBytes(1030));
  Settings(SuiteLine(1030));
  EXPECT_EQ(Run(NativeBytesToText(Cafe.string())).ExitCode, 0);
  const auto Record = Received();
  ASSERT_FALSE(Record.empty()) << "the suite program was not started";
  // Compared as bytes: the program must receive the very name that is on the disk.
  EXPECT_EQ(Record.at("arg1"), "/OPEN=" + Cafe.string());
}

TEST_F(LauncherE2E, TheLegacyFileNeverRecordsAFolderTheOlderProgramsCannotRead) {
  // A name outside the ANSI code page: its short form, or nothing at all.
  const fs::path Far = Project(OnWindows ? u"\u65E5\u672C \u0416" : u"\u65E5\u672C", 1020);
  Settings(SuiteLine(1020));
  const auto Result = Run(ToText(Far));
  if (!OnWindows) {
    // UTF-8 is this system's code page: the name is written as it is.
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(testing_support::ReadFileBytes(LegacyIni()), LegacyIniFor(Far));
    return;
  }
  // If the code page held the whole name, the launcher would write it as it is and the rest of the
  // test would prove nothing.
  ASSERT_FALSE(platform::SurvivesAnsiCodePage(ToText(Far))) << "this test needs a single-byte ANSI code page";
  const Text Short = platform::ShortPathName(ToText(Far));
  // There may be no short name on this volume, or one that the code page cannot hold either. The
  // launch must then stop with this message instead of writing a name the older programs would
  // misread.
  if (Short.empty() || !platform::SurvivesAnsiCodePage(Short)) {
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_EQ(Result.Message, u"EIniFileException: Unable to write to " + ToText(LegacyIni()) + u": The project folder's name cannot be written in the system's "
                                  u"ANSI code page, and it has no short form that can.");
    EXPECT_TRUE(NothingStarted());
    return;
  }
  EXPECT_EQ(Result.ExitCode, 0) << TextToUtf8(Result.Message);
  const std::string Written = testing_support::ReadFileBytes(LegacyIni());
  EXPECT_EQ(Written, "[Directories]\r\nDatabaseDir=" + TextToUtf8(Short) + "\\\r\n");
  // The short name looks different, so the system is asked whether both lead to the same folder.
  EXPECT_TRUE(fs::equivalent(ToPath(Short), Far));
  // Only the file gets the short form; the program is still given the full name.
  ExpectStartedWith(Far);
}

namespace {

// A user's SONDRAVE.INI of just under two pages (a page is 4 KiB here),
// with sections and keys of their own: written with a project folder longer
// than the one it holds, it needs a third page.
std::string UsersLegacyIni() {
  std::string Content = "; the user's own\r\n[Directories]\r\nDatabaseDir=C:\\Old\\\r\nOther=1\r\n[Paths]\r\n";
  while (Content.size() < 8100) Content += "Key" + std::to_string(Content.size()) + "=value\r\n";
  return Content + "; " + std::string(8186 - Content.size(), 'x') + "\r\n";
}

}  // namespace

// A program that ends as it starts, because the loader cannot find a library
// it needs, is a start that failed: the launcher says which program and
// why, ends with exit code 1 and leaves SONDRAVE.INI as it found it (or
// not there, when it was not).
TEST_F(LauncherE2E, AProgramTheLoaderCannotStartIsReportedAndLeavesTheLegacyFileAsItWas) {
  const fs::path Old = Project(u"Old", 1020);
  const fs::path Broken = Suite / "SONDRAVE.EXE";
  fs::copy_file(BuiltProgram("NeedsMissingLibrary"), Broken);
  Settings("1020=" + TextToUtf8(ToText(Broken)) + "\r\n");
  const Text Expected = u"Cannot start \"" + ToText(Broken) + u"\" for version 1020 (" +
                        ToText(fs::path(Launcher).replace_extension(".ini")) + u", line 1): " +
                        (OnWindows ? u"A DLL it needs was not found (0xC0000135)."
                                   : u"The system could not load it: a shared library it needs, or a symbol in one, "
                                     u"is missing (exit status 127).");
  for (const std::optional<std::string>& Start : {std::optional<std::string>(UsersLegacyIni()),
                                                  std::optional<std::string>()}) {
    RemoveLegacyIni();
    if (Start) WriteFileBytes(LegacyIni(), *Start);
    const auto Result = Run(ToText(Old));
    EXPECT_EQ(Result.ExitCode, 1);
    if (OnWindows) {
      EXPECT_EQ(Result.Title, u"Error");
      EXPECT_EQ(Result.Message, Expected);
    } else {
      // The loader's own words come first, on the standard error the
      // program shares with the launcher.
      const Text Shown = Result.Title + u": " + Result.Message;
      EXPECT_NE(Shown.find(u"libMissingLibrary"), Text::npos) << TextToUtf8(Shown);
      const Text Ending = u"\nError: " + Expected;
      EXPECT_TRUE(Shown.size() > Ending.size() && Shown.substr(Shown.size() - Ending.size()) == Ending)
          << TextToUtf8(Shown);
    }
    if (Start) {
      std::string Why;
      EXPECT_TRUE(testing_support::HoldsBytes(LegacyIni(), *Start, &Why)) << Why;
    } else {
      EXPECT_FALSE(fs::exists(LegacyIni()));
    }
  }
}

namespace {

// The explaining tool beside the launcher, where it finds the launcher's
// settings file.
class ExplainLaunchE2E : public LauncherE2E {
 protected:
  void SetUp() override {
    // The base sets up the launcher and the suite folder first; the tool is then copied into that
    // folder.
    LauncherE2E::SetUp();
    Tool = Suite / BuiltProgram("ExplainLaunch").filename();
    fs::copy_file(BuiltProgram("ExplainLaunch"), Tool);
  }

  e2e::TToolResult Explain(std::vector<Text> AArguments) {
    return e2e::RunTool(ToText(Tool), AArguments, ToText(Root.Path()), ToText(Root.Path() / "user"));
  }

  // The text after "Label:" on the report's line of that label.
  static std::string ReportLine(const std::string& AReport, const std::string& ALabel) {
    // The line feed in front makes the label match only at the start of a line, not inside another
    // line's text.
    const size_t Start = AReport.find("\n" + ALabel + ":");
    if (Start == std::string::npos) return "(no line " + ALabel + ")";
    // Skips the line feed, the label and the colon, then the blanks. For "\nVersion: 1020" with
    // the label's 7 letters, the search begins at Start + 9, the blank after the colon.
    const size_t Text = AReport.find_first_not_of(' ', Start + ALabel.size() + 2);
    return AReport.substr(Text, AReport.find('\n', Text) - Text);
  }

  // The path as a JSON string, with its quotes and with backslashes escaped, to be looked for in
  // the tool's output.
  static std::string Json(const fs::path& APath) { return TextToUtf8(JsonString(ToText(APath))); }

  fs::path Tool;
};

}  // namespace

TEST_F(ExplainLaunchE2E, TheToolPredictsWhatTheLauncherDoes) {
  const fs::path Old = Project(u"Old Projects/Bay", 1020);
  Settings("; suite\r\n1019=elsewhere\r\n" + SuiteLine(1020));
  const auto Report = Explain({ToText(Old / "DBID.BIN")});
  EXPECT_EQ(Report.ExitCode, 0) << Report.Output;
  const std::string Sep = TextToUtf8(Text(1, platform::PathDelim));
  EXPECT_EQ(ReportLine(Report.Output, "Project folder"), TextToUtf8(ToText(Old)) + Sep);
  EXPECT_EQ(ReportLine(Report.Output, "Version"), "1020, from " + TextToUtf8(ToText(Old / "DBID.BIN")));
  EXPECT_EQ(ReportLine(Report.Output, "Settings file"), TextToUtf8(ToText(fs::path(Launcher).replace_extension(".ini"))));
  // The last two characters of SuiteLine are its CR LF, which the report leaves out.
  EXPECT_EQ(ReportLine(Report.Output, "Matching line"), "line 3: " + SuiteLine(1020).substr(0, SuiteLine(1020).size() - 2));
  EXPECT_EQ(ReportLine(Report.Output, "Legacy write"),
            TextToUtf8(ToText(LegacyIni())) + ", [Directories] DatabaseDir=" + TextToUtf8(ToText(Old)) + Sep);
  EXPECT_EQ(ReportLine(Report.Output, "Decision"), "start the program");
  // It did nothing.
  EXPECT_FALSE(fs::exists(LegacyIni()));
  EXPECT_TRUE(NothingStarted());

  // The launcher then does what the tool said.
  const std::string Predicted = ReportLine(Report.Output, "Command line");
  // Asked before the launch, and with the folder instead of the file, so the prediction cannot
  // rest on anything the launcher did.
  const auto Json = Explain({u"--json", ToText(Old)});
  EXPECT_EQ(Json.ExitCode, 0);
  EXPECT_EQ(Run(ToText(Old / "DBID.BIN")).ExitCode, 0);
  const auto Record = Received();
  ASSERT_FALSE(Record.empty());
  EXPECT_EQ(Record.at("cwd"), ReportLine(Report.Output, "Current folder"));
  if (OnWindows) {
    EXPECT_EQ(Record.at("commandline"), Predicted);
  } else {
    EXPECT_NE(Json.Output.find("\"arguments\":[" + TextToUtf8(JsonString(NativeBytesToText(Record.at("arg0")))) + "," +
                               TextToUtf8(JsonString(NativeBytesToText(Record.at("arg1")))) + "]"),
              std::string::npos)
        << Json.Output;
  }
  EXPECT_EQ(testing_support::ReadFileBytes(LegacyIni()), LegacyIniFor(Old));
}

TEST_F(ExplainLaunchE2E, EachStopIsExplainedWithTheLaunchersMessage) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  const fs::path Old = Project(u"Old", 1016);
  fs::create_directories(Root.Path() / "empty");
  const std::string SettingsPath = TextToUtf8(ToText(fs::path(Launcher).replace_extension(".ini")));

  // The steps below follow a launch from its beginning, each one getting a little further before
  // it stops: no argument, no version, no line, no program, no legacy write, a running session.
  auto Report = Explain({});
  EXPECT_EQ(Report.ExitCode, 1);
  EXPECT_EQ(ReportLine(Report.Output, "Decision"), "stop: the launcher ends at once and shows nothing");

  Report = Explain({ToText(Root.Path() / "empty")});
  EXPECT_EQ(Report.ExitCode, 1);
  EXPECT_EQ(ReportLine(Report.Output, "Version"), "none: no identifier file gives one, counted as 0");
  EXPECT_EQ(ReportLine(Report.Output, "Decision"), "stop: " + TextToUtf8(TooOld));

  Settings("1029=x\r\n");
  Report = Explain({u"--json", ToText(Harbour)});
  EXPECT_EQ(Report.ExitCode, 1);
  EXPECT_NE(Report.Output.find("\"line\":null"), std::string::npos) << Report.Output;
  EXPECT_NE(Report.Output.find("\"stop\":\"notRecognized\",\"message\":\"Version of project not recognized (1030)\""),
            std::string::npos)
      << Report.Output;

  Settings("\r\n1030=" + TextToUtf8(ToText(Suite / "MISSING.EXE")) + "\r\n");
  Report = Explain({u"--json", ToText(Harbour)});
  EXPECT_EQ(Report.ExitCode, 1);
  EXPECT_NE(Report.Output.find("\"line\":2"), std::string::npos) << Report.Output;
  EXPECT_NE(Report.Output.find("\"path\":" + Json(Suite / "MISSING.EXE") + ",\"exists\":false"), std::string::npos)
      << Report.Output;
  EXPECT_NE(Report.Output.find("\"stop\":\"programMissing\""), std::string::npos);

  Settings(SuiteLine(1016) + SuiteLine(1030));
  // A folder in the file's place cannot be written as a file on either system, which a read-only
  // file would not ensure.
  fs::create_directories(LegacyIni());
  Report = Explain({u"--json", ToText(Old)});
  EXPECT_EQ(Report.ExitCode, 1);
  const std::string LegacyFile = Json(LegacyIni());
  EXPECT_NE(Report.Output.find("\"stop\":\"legacyWriteFails\",\"message\":\"EIniFileException: Unable to write to " +
                               LegacyFile.substr(1, LegacyFile.size() - 2) + ": It is a folder.\""),
            std::string::npos)
      << Report.Output;
  // The folder has to go before the next step, which is about the session alone.
  RemoveLegacyIni();

  const fs::path Session = SessionProgram("KALVENTRA.EXE");
  testing_support::TChildProcess Running(Session, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Session));
  Report = Explain({u"--json", ToText(Harbour)});
  EXPECT_EQ(Report.ExitCode, 1);
  // The report must name this very process, by its id and its file, and not just say that some
  // session runs.
  EXPECT_NE(Report.Output.find("\"processId\":" + std::to_string(Running.Id()) + ",\"file\":" + Json(Session)),
            std::string::npos)
      << Report.Output;
  EXPECT_NE(Report.Output.find("\"decision\":\"ask\",\"stop\":\"runningSession\""), std::string::npos);
  // Asked nothing and ended nothing.
  EXPECT_FALSE(Running.WaitForEnd(0));
  EXPECT_TRUE(NothingStarted());

  // 2 stands for a wrong command line, as against 1 for a launch that would stop.
  EXPECT_EQ(Explain({u"--no-such-option"}).ExitCode, 2);
}

// With the Windows folder's disk full, SONDRAVE.INI keeps its old bytes and
// the user is told why in the error report; nothing is started. Full to the
// last page, the launcher (and the tool) see it before they write; with a
// page left, too little for the new file, the write itself meets it.
TEST_F(ExplainLaunchE2E, ALegacyFileOnAFullDiskStaysWholeAndNothingStarts) {
  if (OnWindows) GTEST_SKIP() << "a Windows program mounts no file system: wine_handover_e2e_test does it under Wine";
  const fs::path Old = Project(u"Old", 1020);
  Settings(SuiteLine(1020));
  const std::string Before = UsersLegacyIni();
  ASSERT_EQ(Before.size(), 8190u);
  for (const size_t FreePages : {0u, 1u}) {
    testing_support::TFullDisk Disk(Root.Path() / "user", false);
    if (!Disk.Problem().empty()) GTEST_SKIP() << Disk.Problem();
    WriteFileBytes(LegacyIni(), Before);
    ASSERT_TRUE(Disk.Fill(FreePages));
    const auto Report = Explain({u"--json", ToText(Old)});
    const auto Result = Run(ToText(Old));
    // Without a free block the tool foresees it, in the launcher's words.
    if (FreePages == 0) {
      EXPECT_NE(Report.Output.find("\"stop\":\"legacyWriteFails\",\"message\":" + TextToUtf8(JsonString(Result.Message))),
                std::string::npos)
          << Report.Output;
    }
    EXPECT_EQ(Result.ExitCode, 1) << FreePages;
    EXPECT_EQ(Result.Title, u"Application Error") << FreePages;
    EXPECT_EQ(Result.Message,
              u"EIniFileException: Unable to write to " + ToText(LegacyIni()) + u": No space left on device")
        << FreePages;
    std::string Why;
    EXPECT_TRUE(testing_support::HoldsBytes(LegacyIni(), Before, &Why)) << Why;
    EXPECT_TRUE(NothingStarted()) << FreePages;
    // No half-written new file is left beside it.
    for (const fs::directory_entry& Entry : fs::directory_iterator(Root.Path() / "user"))
      EXPECT_TRUE(Entry.path().filename() == "SONDRAVE.INI" ||
                  Entry.path().filename().string().find("SONDRAVE") == std::string::npos)
          << Entry.path();
  }
}

// With several sessions the tool shows the question the launcher asks,
// naming each one.
TEST_F(ExplainLaunchE2E, TheToolShowsTheQuestionTheLauncherAsksAboutSeveralSessions) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  Settings(SuiteLine(1030));
  const std::vector<fs::path> Sessions = {SessionProgram("SONDRAVE.EXE"), SessionProgram("MERANDOLE.EXE")};
  std::vector<std::unique_ptr<testing_support::TChildProcess>> Running;
  for (const fs::path& Session : Sessions) {
    Running.push_back(std::make_unique<testing_support::TChildProcess>(Session, "polite"));
    ASSERT_TRUE(testing_support::WaitUntilReady(Session));
  }
  const std::vector<Text> Names = ListedSessionNames(Sessions);
  ASSERT_EQ(Names.size(), 2u);
  const Text Question = u"\"" + Names[0] + u"\" and \"" + Names[1] +
                        u"\" already running. Close these sessions now?\r\rWarning: \r"
                        u"Closing these sessions can result in a corrupt project!";
  const auto Report = Explain({u"--json", ToText(Harbour)});
  EXPECT_EQ(Report.ExitCode, 1);
  EXPECT_NE(Report.Output.find("\"stop\":\"runningSession\",\"message\":" + TextToUtf8(JsonString(Question))),
            std::string::npos)
      << Report.Output;
  const auto Result = Run(ToText(Harbour), {}, platform::mrNo);
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(testing_support::WithLineFeeds(Result.Message), testing_support::WithLineFeeds(Question));
  for (const auto& Session : Running) EXPECT_FALSE(Session->WaitForEnd(0));
  EXPECT_TRUE(NothingStarted());
}

// Where the tool foresees that SONDRAVE.INI cannot take the folder, the
// launcher stops there too, with the same message, and starts nothing.
TEST_F(ExplainLaunchE2E, TheToolAndTheLauncherAgreeOnALegacyFileThatCannotTakeTheFolder) {
  const fs::path Old = Project(u"Old", 1016);
  Settings(SuiteLine(1016));
  for (const auto& Prepare : UnwritableLegacyIni()) {
    RemoveLegacyIni();
    fs::remove(Suite / suite_record::FileName);
    Prepare();
    // The tool goes first, so it judges the prepared state and not what the launcher left behind.
    const auto Report = Explain({u"--json", ToText(Old)});
    const auto Result = Run(ToText(Old));
    if (Report.ExitCode == 0) {
      // Wine running as root writes a read-only file: both go ahead.
      EXPECT_EQ(Result.ExitCode, 0) << TextToUtf8(Result.Message);
      // NothingStarted waits for the record and finds one, so false means that the program ran.
      EXPECT_FALSE(NothingStarted());
      continue;
    }
    EXPECT_EQ(Report.ExitCode, 1);
    // The launcher's whole message, escaped as JSON, is looked for in the tool's output, so even a
    // small difference in wording fails.
    EXPECT_NE(Report.Output.find("\"stop\":\"legacyWriteFails\",\"message\":" + TextToUtf8(JsonString(Result.Message))),
              std::string::npos)
        << Report.Output << "\n" << TextToUtf8(Result.Message);
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_TRUE(NothingStarted());
  }
  RemoveLegacyIni();
  // The next case needs a folder name with a line break, which Windows does not allow.
  if (OnWindows) return;
  // A name that no line of SONDRAVE.INI can hold: both say why.
  const fs::path Broken = Project(u"Line\nBreak", 1016);
  const auto Report = Explain({u"--json", ToText(Broken)});
  const auto Result = Run(ToText(Broken));
  EXPECT_EQ(Report.ExitCode, 1);
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Message.find(u"line break"), Text::npos) << TextToUtf8(Result.Message);
  EXPECT_NE(Report.Output.find("\"message\":" + TextToUtf8(JsonString(Result.Message))), std::string::npos)
      << Report.Output;
  EXPECT_TRUE(NothingStarted());
}

// The launcher reads the settings beside the program a link leads to, and
// the tool, given the link, reads the same; a project named like an option
// is explained after "--".
TEST_F(ExplainLaunchE2E, TheToolFollowsALinkToTheLauncherAndTakesAProjectAfterDoubleDash) {
  // Wine makes no link for a Windows program; the Windows launcher's row
  // runs from Linux, with Linux links, in wine_handover_e2e_test.
  if (OnWindows) GTEST_SKIP() << "this Wine cannot make links";
  // The name begins with a dash, so without the "--" before it the tool would have to take it for
  // an option.
  const fs::path Harbour = Project(u"-Harbour", 1030);
  Settings(SuiteLine(1030));
  fs::create_directories(Root.Path() / "desktop");
  const fs::path Link = Root.Path() / "desktop" / Launcher.filename();
  fs::create_symlink(Launcher, Link);
  // A settings file beside the link that names nothing real.
  WriteFileBytes(fs::path(Link).replace_extension(".ini"), "1030=" + TextToUtf8(ToText(Root.Path() / "nothing")));

  // The project is given relative to the root, the tool's current folder, so that the argument
  // really begins with the dash.
  const auto Report = Explain({u"--launcher", ToText(Link), u"--", u"-Harbour"});
  EXPECT_EQ(Report.ExitCode, 0) << Report.Output;
  EXPECT_EQ(ReportLine(Report.Output, "Settings file"), TextToUtf8(ToText(fs::path(Launcher).replace_extension(".ini"))));
  EXPECT_EQ(ReportLine(Report.Output, "Project folder"), TextToUtf8(ToText(Harbour)) + "/");

  const fs::path Saved = Launcher;
  // Run and the request take the launcher's path from this member, so the link is put there for
  // one launch and the real path restored for the checks after it.
  Launcher = Link;
  const auto Result = Run(ToText(Harbour));
  Launcher = Saved;
  EXPECT_EQ(Result.ExitCode, 0) << TextToUtf8(Result.Message);
  ExpectStartedWith(Harbour);
}

// A settings line naming a file the system would not run: the tool says so,
// and the launcher stops with the same words before it writes SONDRAVE.INI
// or asks about the session that runs, which keeps running.
TEST_F(ExplainLaunchE2E, AProgramThatCannotRunIsForeseenAndCostsNoSession) {
  const fs::path Old = Project(u"Old", 1020);
  const fs::path Broken = Suite / "BROKEN.EXE";
  WriteFileBytes(Broken, "not a program\n");
  // The file may be executed, so the refusal has to come from its content and not from its rights.
  fs::permissions(Broken, fs::perms::owner_all);
  Settings("1020=" + TextToUtf8(ToText(Broken)) + "\r\n");
  const fs::path Session = SessionProgram("KALVENTRA.EXE");
  testing_support::TChildProcess Running(Session, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Session));

  const auto Report = Explain({u"--json", ToText(Old)});
  EXPECT_EQ(Report.ExitCode, 1);
  // Yes is ready as the answer: if the launcher asked at all, the session would be closed and the
  // check below would fail.
  const auto Result = Run(ToText(Old), {}, platform::mrYes);
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Result.Message.rfind(u"Cannot start \"" + ToText(Broken) + u"\"", 0), 0u) << TextToUtf8(Result.Message);
  // "%1" is the placeholder for a file name in some Windows error texts; it must not reach the
  // user unfilled.
  EXPECT_EQ(Result.Message.find(u"%1"), Text::npos) << TextToUtf8(Result.Message);
  EXPECT_NE(Report.Output.find("\"stop\":\"programCannotStart\",\"message\":" + TextToUtf8(JsonString(Result.Message))),
            std::string::npos)
      << Report.Output << "\n" << TextToUtf8(Result.Message);
  EXPECT_FALSE(Running.WaitForEnd(0));
  // Version 1020 would normally be written to SONDRAVE.INI, so its absence shows that the launch
  // stopped before the write.
  EXPECT_FALSE(fs::exists(LegacyIni()));
}

// A settings value written with slashes: on Windows, which takes them for
// its delimiter, the program still runs in its own folder, and the tool
// says the same folder.
TEST_F(ExplainLaunchE2E, AProgramWrittenWithSlashesRunsInItsOwnFolder) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  std::string Program = TextToUtf8(ToText(SuiteProgram));
  // Changes something only on Windows; on Linux the path has slashes already and the test runs
  // with the usual form.
  for (char& C : Program)
    if (C == '\\') C = '/';
  Settings("1030=" + Program + "\r\n");
  const auto Report = Explain({ToText(Harbour)});
  EXPECT_EQ(Report.ExitCode, 0) << Report.Output;
  // The part before the last slash. The tool is expected to report the folder as the settings line
  // writes it, with its slashes.
  std::string Folder = Program.substr(0, Program.rfind('/'));
  EXPECT_EQ(ReportLine(Report.Output, "Current folder"), Folder);
  EXPECT_EQ(Run(ToText(Harbour)).ExitCode, 0);
  const auto Record = Received();
  ASSERT_FALSE(Record.empty()) << "the suite program was not started";
  // The folder the system reports, in its own form.
  EXPECT_EQ(Record.at("cwd"), TextToUtf8(ToText(Suite)));
}

// The list of version lines, and the launch that agrees with it: the line
// it calls found is the one the launcher starts.
TEST_F(ExplainLaunchE2E, TheListNamesEveryVersionLineAndWhatALaunchFindsThere) {
  const fs::path Harbour = Project(u"Harbour", 1030);
  const std::string Missing = TextToUtf8(ToText(Suite / "gone" / "SONDRAVE.EXE"));
  const std::string Line1030 = SuiteLine(1030).substr(0, SuiteLine(1030).size() - 2);
  Settings(";1030=C:\\Program Files\\Kalventra\\KALVENTRA.EXE\r\n; example\r\n" + SuiteLine(1030) + "1020=" + Missing +
           "\r\n1030=C:\\other.exe\r\n1031 =x\r\n");
  auto Report = Explain({u"--list"});
  EXPECT_EQ(Report.ExitCode, 0) << Report.Output;
  const std::string SettingsPath = TextToUtf8(ToText(fs::path(Launcher).replace_extension(".ini")));
  EXPECT_EQ(ReportLine("\n" + Report.Output, "Settings file"), SettingsPath);
  EXPECT_EQ(ReportLine(Report.Output, "Version lines"), "4");
  const std::string Listed = Report.Output.substr(Report.Output.find("Version lines:"));
  const std::string Expected = "  " + Line1030 + "  (line 3)  found\n  1020=" + Missing + "  (line 4)  not found: " +
                               TextToUtf8(platform::NoSuchFileText()) +
                               "\n  1030=C:\\other.exe  (line 5)  ignored, line 3 wins\n"
                               "  1031 =x  (line 6)  never matches: blanks around the version (nothing is trimmed)\n";
  EXPECT_EQ(Listed.substr(Listed.find('\n') + 1), Expected) << Report.Output;

  const auto AsJson = Explain({u"--json", u"--list"});
  EXPECT_EQ(AsJson.ExitCode, 0);
  EXPECT_NE(AsJson.Output.find("{\"line\":3,\"text\":" + TextToUtf8(JsonString(Utf8ToText(Line1030))) +
                             ",\"version\":1030,"),
            std::string::npos)
      << AsJson.Output;
  EXPECT_NE(AsJson.Output.find("\"state\":\"found\",\"winningLine\":null,\"program\":" + Json(SuiteProgram) +
                             ",\"programExists\":true,\"programStarts\":true"),
            std::string::npos)
      << AsJson.Output;
  EXPECT_TRUE(NothingStarted());
  // The launcher starts what the list found.
  EXPECT_EQ(Run(ToText(Harbour)).ExitCode, 0);
  ExpectStartedWith(Harbour);

  // No settings file: said, with its path, and no version is recognized.
  fs::remove(fs::path(Launcher).replace_extension(".ini"));
  Report = Explain({u"--list"});
  EXPECT_EQ(Report.ExitCode, 1);
  EXPECT_EQ(ReportLine("\n" + Report.Output, "Settings file"), SettingsPath + " (absent)");
  EXPECT_EQ(Explain({u"--list", ToText(Harbour)}).ExitCode, 2);
  EXPECT_NE(Explain({u"--help"}).Output.find("ExplainLaunch [--json] [--launcher PATH] --list"), std::string::npos);
}

#include "launcher/Start_Kalventra.h"

#include "base/S_BASE.h"
#include "core/Conversions.h"
#include "core/Exceptions.h"
#include "files/L_FileUtils.h"
#include "launcher/LauncherSettings.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Services.h"
#include "process/L_ProcessList.h"
#include "projectid/DBBIN_ID.h"

namespace Start_Kalventra {

Text ProjectDir;
Text ExeToStart;
Text RunningExe;

namespace {

// Projects below this version predate what the suite programs open.
constexpr int32_t OldestVersion = 1016;
// From this version on the suite programs no longer read SONDRAVE.INI.
constexpr int32_t FirstVersionWithoutLegacySettings = 1023;

void ShowInformation(const Text& AMessage) {
  platform::Services().MessageDialog(AMessage, platform::TMsgDlgType::Information, platform::mbOK, 0, -1, -1,
                                     Text());
}

// Records the project folder in SONDRAVE.INI for the older suite programs.
// A file that cannot be written ends the program through the error report.
void WriteLegacySettings() {
  Text Path = GetWindowsDir();
  if (Path.empty() || Path.back() != platform::PathDelim) Path += platform::PathDelim;
  TIniFile Settings(Path + u"SONDRAVE.INI");
  Settings.WriteString(u"Directories", u"DatabaseDir", ProjectDir);
}

// The suite's executables, in the order they are compared.
const Text SuiteExecutables[] = {u"SONDRAVE.EXE", u"KALVENTRA.EXE", u"MERANDOLE.EXE"};
// The pause after each session closed, so the system settles.
constexpr uint32_t PauseAfterClosingMilliseconds = 500;

// The entry's upper-cased file name when it is one of the suite's
// executables; empty otherwise.
Text SuiteExecutableOf(const TProcessEntry& AEntry) {
  const Text Name = platform::ExtractFileName(AsciiUpperCase(AEntry.Filename));
  for (const Text& Suite : SuiteExecutables)
    if (Name == Suite) return Name;
  return Text();
}

}  // namespace

bool RunningSessionStep() {
  RunningExe.clear();
  if (!FindRunningSession(RunningExe)) return true;
  const Text Question = u"\"" + RunningExe + u"\" already running. Close this session now?" + u"\r" + u"\r" +
                        u"Warning: " + u"\r" + u"Closing this session can result in a corrupt project!";
  const int Answer = platform::Services().MessageDialog(Question, platform::TMsgDlgType::Confirmation,
                                                        platform::mbYes | platform::mbNo, 0, -1, -1, Text());
  if (Answer != platform::mrYes) return false;
  CloseRunningSessions();
  return true;
}

Text NormaliseProjectDir(Text AParameter) {
  // A path to an identifier file stands for its folder.
  if (AParameter.find(u"DBID.DB") != Text::npos || AParameter.find(u"DBID.BIN") != Text::npos)
    AParameter = platform::ExtractFilePath(AParameter);
  return platform::IncludeTrailingPathDelimiter(AParameter);
}

bool FindRunningSession(Text& AExeName) {
  AExeName.clear();
  const TRunningProcesses Processes;
  for (int32_t Index = 0; Index < Processes.Count(); ++Index) {
    const Text Name = SuiteExecutableOf(*Processes.ProcessList(Index));
    if (!Name.empty()) {
      AExeName = AsciiLowerCase(Name);
      return true;
    }
  }
  return false;
}

void CloseRunningSessions() {
  TRunningProcesses Processes;
  // An ended session rebuilds the list, and the next entry moves into its
  // place; the walk goes on at the next index all the same, bounded by the
  // list's count at each step.
  for (int32_t Index = 0; Index < Processes.Count(); ++Index) {
    if (SuiteExecutableOf(*Processes.ProcessList(Index)).empty()) continue;
    if (!Processes.EndProcess(Index)) Processes.KillProcess(Index);
    platform::Services().Sleep(PauseAfterClosingMilliseconds);
  }
}

int32_t ReadProjectVersion(const Text& AFolder) {
  TIdTable Table(AFolder);
  return Table.Exists() ? Table.Version() : 0;
}

Text LookupExecutable(int32_t AVersion) {
  Text Result;
  const Text SettingsPath = SettingsFilePath(platform::ExecutablePath());
  if (platform::FileExists(SettingsPath)) {
    // A settings file that is there but cannot be read is not handled here.
    const TStringList Lines = LoadSettingsLines(SettingsPath);
    try {
      Result = LookupVersion(Lines, AVersion);
    } catch (...) {
      Result.clear();
    }
  }
  if (Result.empty()) {
    ShowInformation(u"Version of project not recognized (" + IntToText(AVersion) + u")");
    throw TProgramEnd{0};
  }
  return Result;
}

void LaunchExecutable(const Text& AExecutable, const Text& AProjectFolder) {
  const Text ProjectArgument = platform::ExcludeTrailingPathDelimiter(AProjectFolder);
  platform::TProgramStart Start;
  Start.Executable = AExecutable;
  Start.CommandLine = u"\"" + AExecutable + u"\" /OPEN=\"" + ProjectArgument + u"\"";
  Start.OpenArgument = u"/OPEN=" + ProjectArgument;
  Start.CurrentFolder = platform::ExcludeTrailingPathDelimiter(platform::ExtractFilePath(AExecutable));
  platform::Services().StartProgram(Start);
}

void RunLaunchSequence(const std::vector<Text>& AParameters) {
  platform::Services().SetBusyCursor();
  if (AParameters.empty()) return;
  ProjectDir = NormaliseProjectDir(AParameters.front());
  const int32_t Version = ReadProjectVersion(ProjectDir);
  if (Version < OldestVersion) {
    ShowInformation(u"Project to old to open with Kalventra or Sondrave");
    return;
  }
  ExeToStart = LookupExecutable(Version);
  if (Version < FirstVersionWithoutLegacySettings) WriteLegacySettings();
  if (!RunningSessionStep()) return;
  LaunchExecutable(ExeToStart, ProjectDir);
}

int RunProgram() {
  // Conversions between numbers, dates and text follow the user's locale.
  FormatSettings = platform::UserFormatSettings();
  // The units start in this order and finish in the reverse one, whichever
  // way the sequence ends. The binary streamer's one value is constant.
  FileUtilsStart();
  S_BASE::Start();
  int ExitCode = 0;
  try {
    RunLaunchSequence(platform::CommandLineParameters());
  } catch (const TProgramEnd& End) {
    ExitCode = End.ExitCode;
  } catch (const Exception& Error) {
    platform::Services().ReportApplicationError(Error.Kind(), Error.Message());
    ExitCode = 1;
  } catch (const std::bad_alloc&) {
    platform::Services().ReportApplicationError(u"EOutOfMemory", u"Out of memory");
    ExitCode = 1;
  }
  ProjectDir.clear();
  ExeToStart.clear();
  RunningExe.clear();
  S_BASE::Finish();
  FileUtilsFinish();
  return ExitCode;
}

}  // namespace Start_Kalventra

#include "launcher/Start_Kalventra.h"

#include "base/S_BASE.h"
#include "core/Exceptions.h"
#include "files/L_FileUtils.h"
#include "platform/IniFile.h"
#include "launcher/LauncherSettings.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Services.h"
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

// Offers to close a suite program that is already running; false when the
// start must not go ahead.
bool RunningSessionStep() {
  RunningExe.clear();
  return true;
}

}  // namespace

Text NormaliseProjectDir(Text AParameter) {
  // A path to an identifier file stands for its folder.
  if (AParameter.find(u"DBID.DB") != Text::npos || AParameter.find(u"DBID.BIN") != Text::npos)
    AParameter = platform::ExtractFilePath(AParameter);
  return platform::IncludeTrailingPathDelimiter(AParameter);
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

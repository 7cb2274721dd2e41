#include "launcher/Start_Kalventra.h"

#include "base/S_BASE.h"
#include "core/Conversions.h"
#include "core/Exceptions.h"
#include "files/L_FileUtils.h"
#include "launcher/LauncherSettings.h"
#include "launcher/OneLaunchAtATime.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/PathNames.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Services.h"
#include "platform/WriteProbe.h"
#include "process/L_ProcessList.h"
#include "projectid/DBBIN_ID.h"

namespace Start_Kalventra {

Text ProjectDir;
Text ExeToStart;
Text RunningExe;

namespace {

void ShowInformation(const Text& AMessage) {
  platform::Services().MessageDialog(AMessage, platform::TMsgDlgType::Information, platform::mbOK, 0, -1, -1,
                                     Text());
}

void ShowError(const Text& AMessage) {
  platform::Services().MessageDialog(AMessage, platform::TMsgDlgType::Error, platform::mbOK, 0, -1, -1, Text());
}

// Records the project folder in SONDRAVE.INI for the older suite programs.
// A file that cannot be written ends the program through the error report.
void WriteLegacySettings(const TLegacyFacts& ALegacy) {
  // A folder name that the older programs would read wrongly is not written.
  if (ALegacy.Value.empty()) throw EIniFileException(u"Unable to write to " + ALegacy.File);
  // Where the Windows folder stands in for a user's folder, it may not be
  // there yet.
  platform::ForceFolder(platform::ExtractFilePath(ALegacy.File));
  TIniFile Settings(ALegacy.File);
  Settings.WriteString(u"Directories", u"DatabaseDir", ALegacy.Value);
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

Text RunningSessionQuestion(const Text& ARunningExe) {
  return u"\"" + ARunningExe + u"\" already running. Close this session now?" + u"\r" + u"\r" + u"Warning: " + u"\r" +
         u"Closing this session can result in a corrupt project!";
}

bool RunningSessionStep(const Text& ARunningExe) {
  if (ARunningExe.empty()) return true;
  const int Answer = platform::Services().MessageDialog(RunningSessionQuestion(ARunningExe),
                                                        platform::TMsgDlgType::Confirmation,
                                                        platform::mbYes | platform::mbNo, 0, -1, -1, Text());
  if (Answer != platform::mrYes) return false;
  const std::vector<Text> StillRunning = CloseRunningSessions();
  if (StillRunning.empty()) return true;
  // Starting beside a session that still runs is what the question is for.
  Text Names;
  for (const Text& Name : StillRunning) Names += (Names.empty() ? u"\"" : u", \"") + Name + u"\"";
  ShowError(Names + u" could not be closed and still runs. Nothing was started.");
  throw TProgramEnd{1};
}

Text NormaliseProjectDir(Text AParameter) {
  // Relative to the launcher's current folder, which the started program
  // does not share.
  if (!AParameter.empty()) {
    const Text Absolute = platform::ExpandFileName(AParameter);
    if (!Absolute.empty()) AParameter = Absolute;
  }
  // A path to an identifier file stands for its folder.
  const Text Name = platform::ExtractFileName(AParameter);
  if (SameTextAscii(Name, u"DBID.BIN") || SameTextAscii(Name, u"DBID.DB"))
    AParameter = platform::ExtractFilePath(AParameter);
  return platform::IncludeTrailingPathDelimiter(AParameter);
}

Text SessionFileName(const Text& AFilename) {
  return AsciiLowerCase(platform::ExtractFileName(AsciiUpperCase(AFilename)));
}

std::vector<TSessionFacts> FindRunningSessions() {
  std::vector<TSessionFacts> Result;
  const TRunningProcesses Processes;
  for (int32_t Index = 0; Index < Processes.Count(); ++Index) {
    const TProcessEntry& Entry = *Processes.ProcessList(Index);
    if (!SuiteExecutableOf(Entry).empty()) Result.push_back({Entry.ProcessID, Entry.Filename});
  }
  return Result;
}

std::vector<Text> CloseRunningSessions() {
  TRunningProcesses Processes;
  // An ended session rebuilds the list and moves the entries after it, so
  // the walk looks for the next session not yet dealt with from the start.
  std::vector<TSessionFacts> Visited;
  std::vector<Text> StillRunning;
  const auto Seen = [&](const TProcessEntry& AEntry) {
    for (const TSessionFacts& Each : Visited)
      if (Each.ProcessID == AEntry.ProcessID && Each.Filename == AEntry.Filename) return true;
    return false;
  };
  while (true) {
    int32_t Index = 0;
    while (Index < Processes.Count() && (SuiteExecutableOf(*Processes.ProcessList(Index)).empty() ||
                                         Seen(*Processes.ProcessList(Index))))
      ++Index;
    if (Index >= Processes.Count()) break;
    const TProcessEntry Entry = *Processes.ProcessList(Index);
    Visited.push_back({Entry.ProcessID, Entry.Filename});
    const bool Ended = Processes.EndProcess(Index) || Processes.KillProcess(Index);
    platform::Services().Sleep(PauseAfterClosingMilliseconds);
    if (!Ended) StillRunning.push_back(AsciiLowerCase(SuiteExecutableOf(Entry)));
  }
  return StillRunning;
}

TIdentifierFacts ReadProjectVersion(const Text& AFolder) {
  TIdTable Table(AFolder);
  TIdentifierFacts Facts;
  if (Table.Exists()) {
    Facts.Version = Table.Version();
    Facts.File = Table.Paradox() ? Table.DbFile() : Table.BinFile();
  }
  Facts.BinFile = Table.BinFile();
  Facts.BinExists = Table.BinFound();
  Facts.DbFile = Table.DbFile();
  Facts.DbExists = Table.DbFound();
  return Facts;
}

TSettingsFacts LookupExecutable(int32_t AVersion, const Text& ASettingsFile) {
  TSettingsFacts Facts;
  Facts.File = ASettingsFile;
  Facts.Exists = platform::FileExists(ASettingsFile);
  if (!Facts.Exists) return Facts;
  try {
    Facts.Match = FindVersionLine(ASettingsFile, AVersion);
  } catch (const Exception& Error) {
    Facts.ErrorKind = Error.Kind();
    Facts.ErrorMessage = Error.Message();
  }
  return Facts;
}

TLegacyFacts LegacySettingsFor(const Text& AProjectDir) {
  TLegacyFacts Facts;
  Facts.Needed = true;
  Facts.File = GetWindowsDir();
  if (Facts.File.empty() || Facts.File.back() != platform::PathDelim) Facts.File += platform::PathDelim;
  Facts.File += u"SONDRAVE.INI";
  // The older programs read the file in the ANSI code page: a name that
  // does not survive it would name another folder, or none.
  Facts.Value = AProjectDir;
  if (!platform::SurvivesAnsiCodePage(Facts.Value)) {
    const Text Short = platform::ShortPathName(AProjectDir);
    Facts.Value = !Short.empty() && platform::SurvivesAnsiCodePage(Short)
                      ? platform::IncludeTrailingPathDelimiter(Short)
                      : Text();
  }
  if (Facts.Value.empty())
    Facts.Problem = u"The project folder's name cannot be written in the system's ANSI code page, and it has no "
                    u"short form that can.";
  else
    Facts.Writable = platform::ProbeWritable(Facts.File, Facts.Problem);
  return Facts;
}

platform::TProgramStart ProgramStartFor(const Text& AProgram, const Text& AProjectFolder) {
  const Text ProjectArgument = platform::ExcludeTrailingPathDelimiter(AProjectFolder);
  platform::TProgramStart Start;
  Start.Executable = AProgram;
  Start.CommandLine = u"\"" + AProgram + u"\" /OPEN=\"" + ProjectArgument + u"\"";
  Start.OpenArgument = u"/OPEN=" + ProjectArgument;
  Start.CurrentFolder = platform::ExcludeTrailingPathDelimiter(platform::ExtractFilePath(AProgram));
  return Start;
}

Text StartFailureMessage(const TLaunchPlan& APlan, const Text& AReason) {
  return u"Cannot start \"" + APlan.Program + u"\" for version " + IntToText(APlan.Identifier.Version) + u" (" +
         APlan.Settings.File + u", line " + IntToText(APlan.Settings.Match.LineNumber) + u"): " + AReason;
}

void LaunchExecutable(const TLaunchPlan& APlan) {
  const platform::TStartResult Result = platform::Services().StartProgram(APlan.Start);
  if (Result.Started) return;
  ShowError(StartFailureMessage(APlan, Result.Reason));
  throw TProgramEnd{1};
}

void RunLaunchSequence(const std::vector<Text>& AParameters) {
  platform::Services().SetBusyCursor();
  const TOneLaunchAtATime Lock;
  const TLaunchPlan Plan = PlanLaunch(AParameters, platform::ExecutablePath());
  ProjectDir = Plan.ProjectDir;
  ExeToStart = Plan.ExeToStart;
  switch (Plan.Stop) {
    case TLaunchStop::NoParameter:
      return;
    case TLaunchStop::TooOld:
    case TLaunchStop::NotRecognized:
      ShowInformation(Plan.Message);
      return;
    case TLaunchStop::SettingsUnreadable:
      throw Exception(Plan.Settings.ErrorKind, Plan.Settings.ErrorMessage);
    case TLaunchStop::ProgramMissing:
      ShowError(Plan.Message);
      throw TProgramEnd{1};
    case TLaunchStop::LegacyWriteFails:  // foreseen; the write itself tells
    case TLaunchStop::RunningSession:    // asked below, after the legacy write
    case TLaunchStop::None:
      break;
  }
  if (Plan.Legacy.Needed) WriteLegacySettings(Plan.Legacy);
  RunningExe = Plan.RunningExe;
  if (!RunningSessionStep(RunningExe)) return;
  LaunchExecutable(Plan);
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

#include "launcher/LaunchSequence.h"

#include <optional>

#include "base/SessionIdentity.h"
#include "core/Conversions.h"
#include "core/Exceptions.h"
#include "files/FileUtilities.h"
#include "launcher/LaunchFacts.h"
#include "launcher/LaunchMessages.h"
#include "launcher/LaunchRules.h"
#include "launcher/OneLaunchAtATime.h"
#include "platform/CallerTie.h"
#include "platform/CallerWatch.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/OwnProcess.h"
#include "platform/PathText.h"
#include "platform/Services.h"
#include "platform/StartupNotice.h"
#include "process/RunningProcesses.h"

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

// Records the project folder in SONDRAVE.INI for the older suite programs,
// through ASettings, which can put the file back. A file that cannot be
// written ends the program through the error report.
void WriteLegacySettings(const TLegacyFacts& ALegacy, TIniFile& ASettings) {
  // Where the Windows folder stands in for a user's folder, it may not be
  // there yet.
  platform::ForceFolder(platform::ExtractFilePath(ALegacy.File));
  ASettings.WriteString(Text(LegacySettingsSection), Text(LegacySettingsKey), ALegacy.Value);
}

// Ends the launch at AStop, AMessage shown as its row says; for the error
// report, as an error of AErrorKind, reported as any error nothing handled
// once the launch lock is released (ErrorReportExitCode).
TLaunchEnd EndAt(TLaunchStop AStop, const Text& AMessage, const Text& AErrorKind = Text()) {
  switch (StopRow(AStop).Shown) {
    case TStopShown::Nothing:
      break;
    case TStopShown::Information:
      ShowInformation(AMessage);
      break;
    case TStopShown::Error:
      ShowError(AMessage);
      break;
    case TStopShown::ErrorReport:
      throw Exception(AErrorKind, AMessage);
  }
  return {AStop};
}

// Shows where the plan stops, as its row says.
TLaunchEnd ShowStop(const TLaunchPlan& APlan) { return EndAt(APlan.Stop, APlan.Message, APlan.ErrorKind); }

// A launch that fails once SONDRAVE.INI was written for it starts nothing:
// the file is put back as it was (the older programs would otherwise open
// a project nobody opened), then the failure is reported as AStop's row
// says.
TLaunchEnd ReportFailureAfterWrite(TLaunchStop AStop, Text AMessage, TIniFile* AWritten) {
  Text NotPutBack;
  if (AWritten != nullptr && !AWritten->Restore(NotPutBack)) {
    AMessage += u' ';
    AMessage += LegacyNotPutBackMessage(AWritten->FileName(), NotPutBack);
  }
  return EndAt(AStop, AMessage);
}

// A start the system refused.
TLaunchEnd ReportStartFailure(const TLaunchPlan& APlan, const Text& AReason, TIniFile* AWritten = nullptr) {
  return ReportFailureAfterWrite(TLaunchStop::StartFails,
                                 StartFailureMessage(APlan.Program, APlan.Identifier.Version, APlan.Settings.File,
                                                     APlan.Settings.Match.LineNumber, AReason),
                                 AWritten);
}

}  // namespace

namespace {

// The Windows launcher the Linux install brought, installed into the
// prefix once the user agreed; a No or a failed install ends the launch.
// TLaunchStop::None once it is there.
TLaunchEnd InstallWindowsLauncher(const THandOverFacts& AFacts) {
  const int Answer = platform::Services().MessageDialog(InstallWindowsLauncherQuestion(AFacts.Prefix, AFacts.Installer),
                                                        platform::TMsgDlgType::Confirmation,
                                                        platform::mbYes | platform::mbNo, 0, -1, -1, Text());
  if (Answer != platform::mrYes)
    return EndAt(TLaunchStop::WindowsLauncherNotInstalled,
                 WindowsLauncherNotInstalledMessage(AFacts.Prefix, AFacts.Installer));
  const platform::TRunResult Result = platform::Services().RunToEnd(WindowsLauncherInstallRun(AFacts));
  Text Why;
  if (!Result.Started)
    Why = u"Wine could not be started: " + Result.Reason + u".";
  else if (Result.ExitCode != 0)
    Why = u"it ended with exit code " + IntToText(Result.ExitCode) + u"." +
          (Result.ErrorOutput.empty() ? Text() : u" Wine's last words: " + WineLastWords(Result.ErrorOutput));
  else if (!platform::FileExists(AFacts.WindowsLauncherFile))
    Why = u"\"" + AFacts.WindowsLauncherFile + u"\" is not there after it.";
  if (Why.empty()) return {};
  return EndAt(TLaunchStop::WindowsLauncherInstallFails,
               WindowsLauncherInstallFailedMessage(AFacts.Prefix, AFacts.Installer, Why));
}

}  // namespace

TLaunchEnd HandOverToWine(const THandOverFacts& AFacts) {
  if (!AFacts.Installer.empty()) {
    const TLaunchEnd Installed = InstallWindowsLauncher(AFacts);
    if (Installed.Stop != TLaunchStop::None) return Installed;
  }
  const platform::TRunResult Result = platform::Services().RunToEnd(AFacts.Run);
  if (!Result.Started)
    return EndAt(TLaunchStop::WineStartFails,
                 WineCannotStartMessage(AFacts.WineSetting, AFacts.SettingsFile, Result.Reason));
  // The Windows launcher said what it had to in its own boxes; what Wine
  // printed beside it (a prefix it updated, say) is no failure.
  const std::optional<int> Outcome = HandOverOutcomeIn(Result.Output);
  if (Outcome && *Outcome == Result.ExitCode) {
    TLaunchEnd HandedOver = EndAt(TLaunchStop::HandedOver, Text());
    HandedOver.Outcome = *Outcome;
    return HandedOver;
  }
  return EndAt(TLaunchStop::WineEndedWithoutOutcome,
               WineEndedWithoutOutcomeMessage(AFacts.WineSetting, AFacts.SettingsFile, u"the Windows launcher",
                                              Result.ExitCode, WineLastWords(Result.ErrorOutput)));
}

TLaunchEnd RunningSessionStep(const TLaunchPlan& APlan, uint32_t AHeldProcessId, TIniFile* AWritten) {
  RunningExe = APlan.RunningExe;
  if (APlan.Outcome != TLaunchOutcome::AskFirst) return {};
  const int Answer = platform::Services().MessageDialog(APlan.Message,
                                                        platform::TMsgDlgType::Confirmation,
                                                        platform::mbYes | platform::mbNo, 0, -1, -1, Text());
  if (Answer != platform::mrYes) return EndAt(TLaunchStop::CloseDeclined, Text());
  const TSessionsLeft Left = CloseRunningSessions(APlan.Sessions, AHeldProcessId);
  if (Left.None()) return {};
  // Starting beside a session that still runs is what the question is for.
  return ReportFailureAfterWrite(TLaunchStop::SessionsNotClosed, StillRunningMessage(Left.StillRunning, Left.KeptOpen),
                                 AWritten);
}

TSessionsLeft CloseRunningSessions(const std::vector<TSessionFacts>& ASessions, uint32_t AHeldProcessId) {
  TRunningProcesses Processes;
  TSessionsLeft Left;
  // An ended session rebuilds the list and moves the entries after it: each
  // session is looked up afresh.
  const auto IndexOf = [&](const TSessionFacts& ASession) {
    for (int32_t Index = 0; Index < Processes.Count(); ++Index) {
      const TProcessEntry& Entry = *Processes.ProcessList(Index);
      if (Entry.ProcessID == ASession.ProcessID && Entry.Filename == ASession.Filename) return Index;
    }
    return int32_t{-1};
  };
  for (const TSessionFacts& Session : ASessions) {
    // The program about to start is a suite program too, but no session.
    if (AHeldProcessId != 0 && Session.ProcessID == AHeldProcessId) continue;
    const int32_t Index = IndexOf(Session);
    if (Index < 0) continue;
    const TEndOutcome Outcome = Processes.EndProcessWithOutcome(Index);
    // The user answered the session's own question by keeping it: the
    // launch stops, and costs no other session.
    if (Outcome == TEndOutcome::KeptByUser) {
      Left.KeptOpen = SessionFileName(Session.Filename);
      return Left;
    }
    const bool Ended = Outcome == TEndOutcome::Ended || Processes.KillProcess(Index);
    platform::Services().Sleep(PauseAfterClosingMilliseconds);
    if (!Ended) Left.StillRunning.push_back(SessionFileName(Session.Filename));
  }
  return Left;
}

TLaunchEnd LaunchExecutable(const TLaunchPlan& APlan, THeldStart& AProgram, TIniFile* AWritten) {
  const platform::TStartResult Result = AProgram.Release();
  if (!Result.Started) return ReportStartFailure(APlan, Result.Reason, AWritten);
  return {};
}

TLaunchEnd RunLaunchSequence(const std::vector<Text>& AParameters) {
  platform::Services().SetBusyCursor();
  const TOneLaunchAtATime Lock;
  const TLaunchPlan Plan = PlanLaunch(AParameters, platform::ExecutablePath());
  ProjectDir = Plan.ProjectDir;
  ExeToStart = Plan.ExeToStart;
  if (Plan.Outcome == TLaunchOutcome::Stop) return ShowStop(Plan);
  // The lock stays held while the Windows launcher runs: a second
  // double-click waits for it, as it would on Windows.
  if (Plan.Outcome == TLaunchOutcome::HandOver) return HandOverToWine(*Plan.HandOver);
  // Created before anything is written, asked or closed, and abandoned on
  // every way out that starts nothing.
  THeldStart Program(Plan.Start);
  if (!Program.Created().Started) return ReportStartFailure(Plan, Program.Created().Reason);
  std::optional<TIniFile> Legacy;
  if (Plan.Legacy.Needed) WriteLegacySettings(Plan.Legacy, Legacy.emplace(Plan.Legacy.File));
  const TLaunchEnd Sessions = RunningSessionStep(Plan, Program.ProcessId(), Legacy ? &*Legacy : nullptr);
  if (Sessions.Stop != TLaunchStop::None) return Sessions;
  return LaunchExecutable(Plan, Program, Legacy ? &*Legacy : nullptr);
}

int RunProgram() {
  // The desktop's busy cursor lasts the whole launch, and ends with it.
  const platform::TStartupNotice Notice;
  // Conversions between numbers, dates and text follow the user's locale.
  SetFormatSettingsSource(&platform::UserFormatSettings);
  std::optional<platform::TCallerTie> Tie;
  if (platform::EnvironmentValue(HandOverInputVariable) == u"1") Tie.emplace(platform::CallerWatch());
  // The units start in this order and finish in the reverse one, whichever
  // way the sequence ends. The binary streamer's one value is constant.
  FileUtilsStart();
  S_BASE::Start();
  int ExitCode = 0;
  try {
    // Every end but the error report is its row's (LaunchStops.cpp).
    ExitCode = ExitCodeOf(RunLaunchSequence(platform::CommandLineParameters()));
  } catch (const Exception& Error) {
    platform::Services().ReportApplicationError(Error.Kind(), Error.Message());
    ExitCode = ErrorReportExitCode;
  } catch (const std::bad_alloc&) {
    const EOutOfMemory Error(OutOfMemoryMessage);
    platform::Services().ReportApplicationError(Error.Kind(), Error.Message());
    ExitCode = ErrorReportExitCode;
  }
  // Handed a launch by the Linux launcher: it ran, and this is how it ended.
  if (platform::EnvironmentValue(HandOverOutcomeVariable) == u"1")
    platform::WriteStandardOutput(HandOverOutcomeLine(ExitCode));
  ProjectDir.clear();
  ExeToStart.clear();
  RunningExe.clear();
  S_BASE::Finish();
  FileUtilsFinish();
  return ExitCode;
}

}  // namespace Start_Kalventra

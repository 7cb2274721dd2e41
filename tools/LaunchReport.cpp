#include "tools/LaunchReport.h"

#include <vector>

#include "core/Json.h"
#include "launcher/LaunchRules.h"
#include "projectid/IdentifierSources.h"

using Start_Kalventra::TLaunchOutcome;
using Start_Kalventra::TLaunchPlan;
using Start_Kalventra::TLaunchStep;
using Start_Kalventra::TLaunchStop;

namespace {

Text YesNo(bool AValue) { return AValue ? u"true" : u"false"; }
Text Quoted(const Text& AText) { return u"\"" + AText + u"\""; }

// One "label: text" line, the text's later lines indented under it.
class TReport {
 public:
  void Line(const Text& ALabel, const Text& AText) {
    Text Label = ALabel + u":";
    Label.resize(std::max<size_t>(Label.size() + 1, 20), u' ');
    FText += Label + AText + u"\n";
  }
  void More(const Text& AText) { FText += Text(20, u' ') + AText + u"\n"; }
  const Text& Result() const { return FText; }

 private:
  Text FText;
};

// Message box texts use CR for their line breaks.
Text OneLine(Text AText) {
  for (char16_t& C : AText)
    if (C == u'\r') C = u' ';
  return AText;
}

}  // namespace

Text DecisionName(TLaunchOutcome AOutcome) {
  switch (AOutcome) {
    case TLaunchOutcome::Start: return u"start";
    case TLaunchOutcome::Stop: return u"stop";
    case TLaunchOutcome::AskFirst: return u"ask";
    case TLaunchOutcome::HandOver: return u"handOver";
  }
  return Text();
}

Text StopName(const TLaunchPlan& APlan) {
  // Asking first is reported as a stop of its own: the launch goes on only
  // on the user's Yes.
  if (APlan.Outcome == TLaunchOutcome::AskFirst) return u"runningSession";
  switch (APlan.Stop) {
    case TLaunchStop::None: return u"none";
    case TLaunchStop::NoParameter: return u"noParameter";
    case TLaunchStop::TooOld: return u"tooOld";
    case TLaunchStop::SettingsUnreadable: return u"settingsUnreadable";
    case TLaunchStop::NotRecognized: return u"notRecognized";
    case TLaunchStop::ProgramMissing: return u"programMissing";
    case TLaunchStop::ProgramCannotStart: return u"programCannotStart";
    case TLaunchStop::LegacyWriteFails: return u"legacyWriteFails";
    case TLaunchStop::WinePrefixUnusable: return u"winePrefixUnusable";
    case TLaunchStop::WindowsLauncherMissing: return u"windowsLauncherMissing";
    case TLaunchStop::WineCannotStart: return u"wineCannotStart";
    case TLaunchStop::ProjectOutsidePrefix: return u"projectOutsidePrefix";
    case TLaunchStop::ProjectNameNotForWindows: return u"projectNameNotForWindows";
  }
  return Text();
}

int LaunchReportExitCode(const TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan) {
  if (APlan.Outcome == TLaunchOutcome::HandOver) return AWindowsPlan.Known ? AWindowsPlan.ExitCode : 1;
  return APlan.Outcome == TLaunchOutcome::Start ? 0 : 1;
}

namespace {

// What the Linux side found for a hand-over, as far as it got.
void ReportHandOver(TReport& AReport, const TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan) {
  const auto& Facts = *APlan.HandOver;
  AReport.Line(u"Wine prefix", Facts.Prefix);
  AReport.More(u"wineprefix=" + Facts.PrefixSetting + u" in " + Facts.SettingsFile);
  if (!Facts.WindowsLauncher.empty()) {
    AReport.Line(u"Windows launcher", Facts.WindowsLauncher);
    AReport.More(u"from " + Facts.WindowsLauncherSource);
    if (!Facts.WindowsLauncherFile.empty()) AReport.More(u"Linux file " + Facts.WindowsLauncherFile);
  }
  if (!Facts.Wine.empty()) AReport.Line(u"Wine", Facts.Wine + u" (wine=" + Facts.WineSetting + u")");
  if (!Facts.WindowsParameter.empty()) AReport.Line(u"Windows parameter", Facts.WindowsParameter);
  if (APlan.Outcome != TLaunchOutcome::HandOver) return;
  AReport.Line(u"Command", Facts.CommandLine);
  if (APlan.AnotherLaunchInProgress)
    AReport.Line(u"Another launch", u"in progress: the launcher would wait for it to end, then decide afresh");
  AReport.Line(u"Decision", u"hand over to the Windows launcher under Wine, which decides as follows");
  if (!AWindowsPlan.Known) {
    AReport.Line(u"Windows plan", u"unknown: " + AWindowsPlan.Problem);
    return;
  }
  Text Lines = AWindowsPlan.Report;
  size_t Start = 0;
  bool First = true;
  while (Start <= Lines.size()) {
    size_t End = Lines.find(u'\n', Start);
    if (End == Text::npos) End = Lines.size();
    Text Line = Lines.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == u'\r') Line.pop_back();
    if (First)
      AReport.Line(u"Windows plan", Line);
    else
      AReport.More(Line);
    First = false;
    Start = End + 1;
  }
}

}  // namespace

Text LaunchReportText(const TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan) {
  TReport Report;
  if (!APlan.Parameter) {
    Report.Line(u"Parameter", u"none");
    Report.Line(u"Decision", u"stop: the launcher ends at once and shows nothing");
    return Report.Result();
  }
  Report.Line(u"Parameter", *APlan.Parameter);
  Report.Line(u"Project folder", APlan.ProjectDir);
  for (size_t I = 0; I < APlan.UnusedSettings.size(); ++I) {
    const auto& Unused = APlan.UnusedSettings[I];
    const Text Said = u"line " + IntToText(Unused.LineNumber) + u": " + Unused.Line + u" (" + Unused.Reason + u")";
    if (I == 0)
      Report.Line(u"Line not used", Said);
    else
      Report.More(Said);
  }
  if (APlan.HandOver) {
    ReportHandOver(Report, APlan, AWindowsPlan);
    if (APlan.Outcome == TLaunchOutcome::Stop) Report.Line(u"Decision", u"stop: " + OneLine(ShownText(APlan)));
    return Report.Result();
  }

  const auto& Id = APlan.Identifier;
  for (size_t I = 0; I < Id.Looked.size(); ++I) {
    const Text Presence = Id.Looked[I].File + (Id.Looked[I].Found ? u" (present)" : u" (absent)");
    if (I == 0)
      Report.Line(u"Identifier", Presence);
    else
      Report.More(Presence);
  }
  Report.Line(u"Version", Id.File.empty() ? u"none: no identifier file gives one, counted as 0"
                                          : IntToText(Id.Version) + u", from " + Id.File);
  const Text Oldest = IntToText(Start_Kalventra::OldestVersion);
  Report.Line(u"Version gate", Id.Version < Start_Kalventra::OldestVersion
                                   ? IntToText(Id.Version) + u" is below " + Oldest + u": refused"
                                   : IntToText(Id.Version) + u" is " + Oldest + u" or above: opened");

  if (APlan.Reached(TLaunchStep::Settings)) {
    const auto& Settings = APlan.Settings;
    Report.Line(u"Settings file", Settings.File + (Settings.Exists ? Text() : u" (absent)"));
    if (!Settings.ErrorKind.empty()) {
      Report.Line(u"Settings read", u"failed: " + Settings.ErrorKind + u": " + Settings.ErrorMessage);
    } else if (Settings.Exists) {
      Report.Line(u"Settings text", EncodingName(Settings.Match.Encoding));
      const Text Version = IntToText(Id.Version);
      if (Settings.Match.LineNumber == 0)
        Report.Line(u"Matching line", u"none: no line begins with \"" + Version + u"=\"");
      else
        Report.Line(u"Matching line", u"line " + IntToText(Settings.Match.LineNumber) + u": " + Version + u"=" +
                                          Settings.Match.Value +
                                          (Settings.Match.Value.empty() ? u" (empty value: no entry)" : Text()));
    }
  }
  if (APlan.Reached(TLaunchStep::Program)) {
    Report.Line(u"Program", APlan.Program + (!APlan.ProgramExists ? u" (absent)"
                                             : APlan.ProgramStarts
                                                 ? u" (present)"
                                                 : u" (present, cannot start: " + APlan.ProgramProblem + u")"));
    if (APlan.Program != APlan.ExeToStart) Report.More(u"named " + Quoted(APlan.ExeToStart) + u", beside the launcher");
  }
  if (APlan.Reached(TLaunchStep::LegacyWrite)) {
    const auto& Legacy = APlan.Legacy;
    if (!Legacy.Needed) {
      Report.Line(u"Legacy write", u"none: version " + IntToText(Id.Version) + u" is " +
                                       IntToText(Start_Kalventra::FirstVersionWithoutLegacySettings) + u" or above");
    } else {
      Report.Line(u"Legacy write", Legacy.File + u", [Directories] DatabaseDir=" + Legacy.Value);
      Report.More(Legacy.Writable ? u"writable" : u"not writable: " + Legacy.Problem);
    }
  }
  if (APlan.Reached(TLaunchStep::RunningSessions)) {
    if (APlan.Sessions.empty()) Report.Line(u"Running sessions", u"none");
    for (size_t I = 0; I < APlan.Sessions.size(); ++I) {
      const Text Session = u"process " + IntToText(static_cast<int64_t>(APlan.Sessions[I].ProcessID)) + u", " +
                           APlan.Sessions[I].Filename;
      if (I == 0)
        Report.Line(u"Running sessions", Session);
      else
        Report.More(Session);
    }
  }
  if (APlan.Reached(TLaunchStep::Program) && APlan.ProgramExists) {
    Report.Line(u"Command line", APlan.Start.CommandLine);
    Report.Line(u"Current folder", APlan.Start.CurrentFolder);
  }
  if (APlan.AnotherLaunchInProgress)
    Report.Line(u"Another launch", u"in progress: the launcher would wait for it to end, then decide afresh");
  switch (APlan.Outcome) {
    case TLaunchOutcome::Start:
      Report.Line(u"Decision", u"start the program");
      break;
    case TLaunchOutcome::AskFirst:
      Report.Line(u"Decision", u"ask first: " + OneLine(ShownText(APlan)));
      Report.More(u"Yes closes every running session, then starts the program; No starts nothing");
      break;
    case TLaunchOutcome::Stop:
      Report.Line(u"Decision", u"stop: " + OneLine(ShownText(APlan)));
      break;
    case TLaunchOutcome::HandOver:
      break;
  }
  return Report.Result();
}

Text LaunchReportJson(const TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan) {
  const auto String = [](const Text& AText) { return JsonString(AText); };
  const auto OrNull = [](bool AReached, const Text& AJson) { return AReached ? AJson : Text(u"null"); };
  const auto& Id = APlan.Identifier;
  const auto& Settings = APlan.Settings;
  const auto& Legacy = APlan.Legacy;

  Text Identifier = u"{";
  for (const TIdentifierSource& Source : IdentifierSources) {
    const TIdentifierLook* Look = nullptr;
    for (const TIdentifierLook& Each : Id.Looked)
      if (Each.Source == &Source) Look = &Each;
    const Text Name = Source.ReportName;
    Identifier += u"\"" + Name + u"File\":" + OrNull(Look != nullptr, String(Look ? Look->File : Text())) + u",\"" +
                  Name + u"Exists\":" + OrNull(Look != nullptr, YesNo(Look && Look->Found)) + u",";
  }
  Identifier += u"\"file\":" + (Id.File.empty() ? Text(u"null") : String(Id.File)) + u",\"version\":" +
                IntToText(Id.Version) + u"}";
  const Text SettingsJson =
      u"{\"file\":" + String(Settings.File) + u",\"exists\":" + YesNo(Settings.Exists) + u",\"encoding\":" +
      OrNull(Settings.Exists && Settings.ErrorKind.empty(), String(EncodingName(Settings.Match.Encoding))) +
      u",\"line\":" + OrNull(Settings.Match.LineNumber > 0, IntToText(Settings.Match.LineNumber)) + u",\"value\":" +
      OrNull(Settings.Match.LineNumber > 0, String(Settings.Match.Value)) + u",\"error\":" +
      OrNull(!Settings.ErrorKind.empty(), String(Settings.ErrorKind + u": " + Settings.ErrorMessage)) + u"}";
  const Text Program = u"{\"value\":" + String(APlan.ExeToStart) + u",\"path\":" + String(APlan.Program) +
                       u",\"exists\":" + YesNo(APlan.ProgramExists) + u",\"starts\":" +
                       OrNull(APlan.ProgramExists, YesNo(APlan.ProgramStarts)) + u"}";
  const Text LegacyJson = u"{\"needed\":" + YesNo(Legacy.Needed) + u",\"file\":" +
                          OrNull(Legacy.Needed, String(Legacy.File)) + u",\"section\":\"Directories\"" +
                          u",\"key\":\"DatabaseDir\",\"value\":" + OrNull(Legacy.Needed, String(Legacy.Value)) +
                          u",\"writable\":" + OrNull(Legacy.Needed, YesNo(Legacy.Writable)) + u",\"problem\":" +
                          OrNull(Legacy.Needed && !Legacy.Writable, String(Legacy.Problem)) + u"}";
  Text Sessions = u"[";
  for (const auto& Session : APlan.Sessions) {
    if (Sessions.size() > 1) Sessions += u",";
    Sessions += u"{\"processId\":";
    Sessions += IntToText(static_cast<int64_t>(Session.ProcessID)) + u",\"file\":" + String(Session.Filename) + u"}";
  }
  Sessions += u"]";
  const Text Start = u"{\"commandLine\":" + String(APlan.Start.CommandLine) + u",\"arguments\":[" +
                     String(APlan.Start.Executable) + u"," + String(APlan.Start.OpenArgument) +
                     u"],\"currentFolder\":" + String(APlan.Start.CurrentFolder) + u"}";

  Text HandOver = u"null";
  if (APlan.HandOver) {
    const auto& Facts = *APlan.HandOver;
    const auto OrNullText = [&](const Text& AText) { return AText.empty() ? Text(u"null") : String(AText); };
    const auto List = [&](const std::vector<Text>& AItems) {
      Text Result = u"[";
      for (const Text& Item : AItems) {
        if (Result.size() > 1) Result += u',';
        Result += String(Item);
      }
      return Result + u"]";
    };
    const bool Ready = APlan.Outcome == TLaunchOutcome::HandOver;
    HandOver = u"{\"settingsFile\":" + String(Facts.SettingsFile) + u",\"prefixSetting\":" +
               String(Facts.PrefixSetting) + u",\"prefix\":" + String(Facts.Prefix) + u",\"wineSetting\":" +
               String(Facts.WineSetting) + u",\"wine\":" + OrNullText(Facts.Wine) + u",\"windowsLauncher\":" +
               OrNullText(Facts.WindowsLauncher) + u",\"windowsLauncherSource\":" +
               OrNullText(Facts.WindowsLauncherSource) + u",\"windowsLauncherFile\":" +
               OrNullText(Facts.WindowsLauncherFile) + u",\"windowsParameter\":" +
               OrNullText(Facts.WindowsParameter) + u",\"command\":" + OrNull(Ready, String(Facts.CommandLine)) +
               u",\"arguments\":" + OrNull(Ready, List([&] {
                 std::vector<Text> All = {Facts.Run.Executable};
                 All.insert(All.end(), Facts.Run.Arguments.begin(), Facts.Run.Arguments.end());
                 return All;
               }())) +
               u",\"environment\":" + OrNull(Ready, List(Facts.Run.Environment)) + u",\"windowsPlan\":" +
               OrNull(Ready && AWindowsPlan.Known, AWindowsPlan.Report) + u",\"windowsPlanProblem\":" +
               OrNull(Ready && !AWindowsPlan.Known, String(AWindowsPlan.Problem)) + u"}";
  }
  Text Unused = u"[";
  for (const auto& Each : APlan.UnusedSettings) {
    if (Unused.size() > 1) Unused += u",";
    Unused += u"{\"line\":" + IntToText(Each.LineNumber) + u",\"text\":" + String(Each.Line) + u",\"reason\":" +
              String(Each.Reason) + u"}";
  }
  Unused += u"]";
  const bool HasParameter = APlan.Parameter.has_value();
  return u"{\"parameter\":" + OrNull(HasParameter, String(APlan.Parameter.value_or(Text()))) +
         u",\"projectFolder\":" + OrNull(HasParameter, String(APlan.ProjectDir)) + u",\"handOver\":" + HandOver +
         u",\"identifier\":" +
         OrNull(HasParameter && !APlan.HandOver, Identifier) + u",\"unusedSettingLines\":" + Unused +
         u",\"settings\":" + OrNull(APlan.Reached(TLaunchStep::Settings), SettingsJson) +
         u",\"program\":" + OrNull(APlan.Reached(TLaunchStep::Program), Program) + u",\"legacyWrite\":" +
         OrNull(APlan.Reached(TLaunchStep::LegacyWrite), LegacyJson) + u",\"runningSessions\":" +
         OrNull(APlan.Reached(TLaunchStep::RunningSessions), Sessions) + u",\"start\":" +
         OrNull(APlan.Reached(TLaunchStep::Program), Start) + u",\"launchInProgress\":" +
         YesNo(APlan.AnotherLaunchInProgress) + u",\"decision\":" + String(DecisionName(APlan.Outcome)) +
         u",\"stop\":" + OrNull(APlan.Outcome == TLaunchOutcome::Stop || APlan.Outcome == TLaunchOutcome::AskFirst,
                                       String(StopName(APlan))) + u",\"message\":" +
         OrNull(!APlan.Message.empty(), String(ShownText(APlan))) + u"}\n";
}

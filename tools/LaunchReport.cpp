/*
 * Formats a finished launch plan, or a listing of the settings file's version lines, as text for
 * people, as one JSON object for scripts and as an exit code. The plan's Reached tells how far the
 * launch got: the text leaves out steps that were not reached, while the JSON keeps their keys and
 * writes null. Text goes through TReport, which aligns the labels; optional JSON members go
 * through MemberOrNull and its two shorthands. A plan with hand-over facts takes its own path in
 * both formats, and the Windows side's plan follows those facts once the hand-over would go ahead.
 */
#include "tools/LaunchReport.h"

#include <vector>

#include "core/Json.h"
#include "launcher/LaunchMessages.h"
#include "launcher/LaunchRules.h"
#include "projectid/IdentifierSources.h"

using Start_Kalventra::TLaunchOutcome;
using Start_Kalventra::TLaunchPlan;
using Start_Kalventra::TLaunchStep;
using Start_Kalventra::HandOverProblemName;
using Start_Kalventra::StopRow;
using Start_Kalventra::TLaunchStop;

namespace {

Text Quoted(const Text& AText) { return u"\"" + AText + u"\""; }

// One "label: text" line, the text's later lines indented under it.
class TReport {
 public:
  // The label with its colon is padded to 20 characters: "Decision:" has 9 and gets 11 blanks. A
  // label that already fills the column grows to its size plus 1, so at least one blank separates
  // it from the text.
  void Line(const Text& ALabel, const Text& AText) {
    Text Label = ALabel + u":";
    Label.resize(std::max<size_t>(Label.size() + 1, 20), u' ');
    FText += Label + AText + u"\n";
  }
  // The indent of 20 has to stay equal to the width used in Line, otherwise continuation rows no
  // longer sit under the first text.
  void More(const Text& AText) { FText += Text(20, u' ') + AText + u"\n"; }
  const Text& Result() const { return FText; }

 private:
  Text FText;
};

// Message box texts use CR for their line breaks.
Text OneLine(Text AText) {
  // Each CR becomes one blank, so "A\rB" turns into "A B". The parameter is a copy, which leaves
  // the caller's message with its breaks.
  for (char16_t& C : AText)
    if (C == u'\r') C = u' ';
  return AText;
}

// Writes nothing when no other launch is in progress. The hand-over path and the direct path both
// call it right before their Decision line, so the reader meets the wait before the outcome it may
// change.
void ReportAnotherLaunch(TReport& AReport, const TLaunchPlan& APlan) {
  if (APlan.AnotherLaunchInProgress)
    AReport.Line(u"Another launch", u"in progress: the launcher would wait for it to end, then decide afresh");
}

}  // namespace

Text DecisionName(TLaunchOutcome AOutcome) {
  switch (AOutcome) {
    case TLaunchOutcome::Start: return u"start";
    case TLaunchOutcome::Stop: return u"stop";
    case TLaunchOutcome::AskFirst: return u"ask";
    case TLaunchOutcome::HandOver: return u"handOver";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers that
  // check enum switches can warn when an outcome is added without a name.
  return Text();
}

Text StopName(const TLaunchPlan& APlan) {
  // Asking first is reported as a stop of its own: the launch goes on only
  // on the user's Yes.
  if (APlan.Outcome == TLaunchOutcome::AskFirst) return u"runningSession";
  // A refused hand-over is named after its cause, not after the stop itself: PrefixUnusable gives
  // "winePrefixUnusable". This reads the hand-over facts, so a plan with this stop must carry
  // them.
  if (APlan.Stop == TLaunchStop::HandOverRefused) return Text(HandOverProblemName(APlan.HandOver->Problem));
  return Text(StopRow(APlan.Stop).Name);
}

int LaunchReportExitCode(const TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan) {
  // A hand-over starts nothing on this side that could be judged, so the Windows plan's code is
  // passed on unchanged. For the other outcomes only Start gives 0; AskFirst gives 1 just like
  // Stop, because the program would not start without an answer.
  if (APlan.Outcome == TLaunchOutcome::HandOver) return AWindowsPlan.Known ? AWindowsPlan.ExitCode : 1;
  return APlan.Outcome == TLaunchOutcome::Start ? 0 : 1;
}

namespace {

// What the Linux side found for a hand-over, as far as it got.
void ReportHandOver(TReport& AReport, const TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan) {
  // The caller must have checked that HandOver holds a value. The facts are filled in as far as
  // the search got, and an empty text below means that this fact was not found.
  const auto& Facts = *APlan.HandOver;
  AReport.Line(u"Wine prefix", Facts.Prefix);
  AReport.More(u"wineprefix=" + Facts.PrefixSetting + u" in " + Facts.SettingsFile);
  if (!Facts.WindowsLauncher.empty()) {
    AReport.Line(u"Windows launcher", Facts.WindowsLauncher);
    AReport.More(u"from " + Facts.WindowsLauncherSource);
    // An installer path is present when the Windows launcher still has to be installed; the same
    // field picks the wording of the Decision line further down.
    if (!Facts.Installer.empty()) AReport.More(u"not there yet: the launch asks, then installs it");
    if (!Facts.WindowsLauncherFile.empty()) AReport.More(u"Linux file " + Facts.WindowsLauncherFile);
  }
  if (!Facts.Wine.empty()) AReport.Line(u"Wine", Facts.Wine + u" (wine=" + Facts.WineSetting + u")");
  if (!Facts.WindowsParameter.empty()) AReport.Line(u"Windows parameter", Facts.WindowsParameter);
  // A refused hand-over ends here with the facts found so far. LaunchReportText then adds the
  // Decision line with the reason, so none may be written before this return.
  if (APlan.Outcome != TLaunchOutcome::HandOver) return;
  AReport.Line(u"Command", Facts.CommandLine);
  ReportAnotherLaunch(AReport, APlan);
  AReport.Line(u"Decision", Facts.Installer.empty()
                                ? u"hand over to the Windows launcher under Wine, which decides as follows"
                                : u"ask to install the Windows launcher into the prefix, then hand over to it");
  // The hand-over itself can be described without the Windows plan. In that case the problem takes
  // the plan's place, and LaunchReportExitCode gives 1.
  if (!AWindowsPlan.Known) {
    AReport.Line(u"Windows plan", u"unknown: " + AWindowsPlan.Problem);
    return;
  }
  // For this report the Windows plan has to be plain text, since it is cut into lines here.
  // LaunchReportJson needs the same field to hold JSON instead, so the caller must obtain the plan
  // in the format it is about to print.
  Text Lines = AWindowsPlan.Report;
  size_t Start = 0;
  bool First = true;
  // Start may equal the size, where substr still gives an empty text, so an empty report also gets
  // its label row. With "a\r\nb" (size 4) the rounds begin at 0 and 3, give "a" and "b", and Start
  // becomes 5, which ends the loop.
  while (Start <= Lines.size()) {
    size_t End = Lines.find(u'\n', Start);
    if (End == Text::npos) End = Lines.size();
    Text Line = Lines.substr(Start, End - Start);
    // Windows line ends are CR LF. The search cuts at LF, so the CR is still at the end of the
    // line and is dropped here.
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
  // Without a parameter there is no project, hence nothing else in the plan to describe. This
  // return also makes the dereference of Parameter below valid.
  if (!APlan.Parameter) {
    Report.Line(u"Parameter", u"none");
    Report.Line(u"Decision", u"stop: the launcher ends at once and shows nothing");
    return Report.Result();
  }
  Report.Line(u"Parameter", *APlan.Parameter);
  Report.Line(u"Project folder", APlan.ProjectDir);
  // The first entry carries the label and later ones are indented under it; with no entries the
  // label does not appear at all. The identifier files and the running sessions are listed the
  // same way.
  for (size_t I = 0; I < APlan.UnusedSettings.size(); ++I) {
    const auto& Unused = APlan.UnusedSettings[I];
    const Text Said = u"line " + IntToText(Unused.LineNumber) + u": " + Unused.Line + u" (" + Unused.Reason + u")";
    if (I == 0)
      Report.Line(u"Line not used", Said);
    else
      Report.More(Said);
  }
  // Hand-over facts replace the identifier, settings and program sections, so the function returns
  // from this block whatever the outcome is. Only a stop needs its Decision line here, as
  // ReportHandOver writes the one for a launch that goes ahead.
  if (APlan.HandOver) {
    ReportHandOver(Report, APlan, AWindowsPlan);
    if (APlan.Outcome == TLaunchOutcome::Stop) Report.Line(u"Decision", u"stop: " + OneLine(ShownText(APlan)));
    return Report.Result();
  }

  const auto& Id = APlan.Identifier;
  // Looked holds just the files that were really looked for. If the first source already gave the
  // version, the second one is missing here rather than shown as absent.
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
  // The comparison is strict: with an oldest version of 1016, a 1015 project is refused and a 1016
  // project is opened. A project without a version counts as 0 and is therefore refused too.
  Report.Line(u"Version gate", Id.Version < Start_Kalventra::OldestVersion
                                   ? IntToText(Id.Version) + u" is below " + Oldest + u": refused"
                                   : IntToText(Id.Version) + u" is " + Oldest + u" or above: opened");

  // From here on each section depends on how far the plan got. Fields of a step that was not
  // reached say nothing about the launch, so they must not be printed.
  if (APlan.Reached(TLaunchStep::Settings)) {
    const auto& Settings = APlan.Settings;
    Report.Line(u"Settings file", Settings.File + (Settings.Exists ? Text() : u" (absent)"));
    // A read error comes first, because encoding and matching line have a meaning only after a
    // successful read. A file that is absent without an error gets neither, as the "(absent)"
    // above says enough.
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
    // Program is the path that would be run and ExeToStart the value as the settings name it. A
    // value such as K.EXE differs from its full path, and the extra row shows where the path came
    // from.
    if (APlan.Program != APlan.ExeToStart) Report.More(u"named " + Quoted(APlan.ExeToStart) + u", beside the launcher");
  }
  if (APlan.Reached(TLaunchStep::LegacyWrite)) {
    const auto& Legacy = APlan.Legacy;
    // Versions from FirstVersionWithoutLegacySettings on need no write, and the row gives that
    // limit as the reason. Otherwise it shows the exact entry, followed by whether the file can be
    // written.
    if (!Legacy.Needed) {
      Report.Line(u"Legacy write", u"none: version " + IntToText(Id.Version) + u" is " +
                                       IntToText(Start_Kalventra::FirstVersionWithoutLegacySettings) + u" or above");
    } else {
      Report.Line(u"Legacy write", Legacy.File + u", [" + Text(Start_Kalventra::LegacySettingsSection) + u"] " +
                                      Text(Start_Kalventra::LegacySettingsKey) + u"=" + Legacy.Value);
      Report.More(Legacy.Writable ? u"writable" : u"not writable: " + Legacy.Problem);
    }
  }
  if (APlan.Reached(TLaunchStep::RunningSessions)) {
    // An empty list is a result of its own once this step was reached, so it is stated as "none";
    // the loop below then runs zero times.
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
  // A command line for an absent program would mislead the reader, so the text omits it. The JSON
  // report is different: it writes "start" as soon as the program step was reached, and its
  // "exists" tells the rest.
  if (APlan.Reached(TLaunchStep::Program) && APlan.ProgramExists) {
    Report.Line(u"Command line", APlan.Start.CommandLine);
    Report.Line(u"Current folder", APlan.Start.CurrentFolder);
  }
  ReportAnotherLaunch(Report, APlan);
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
    // A plan that hands over carries HandOver facts and has returned above, so there is nothing to
    // write. The case keeps the switch complete without a default.
    case TLaunchOutcome::HandOver:
      break;
  }
  return Report.Result();
}

namespace {

// The member AName: AWrite's value when AKnown, otherwise null.
template <class TWrite>
void MemberOrNull(TJsonWriter& AJson, std::u16string_view AName, bool AKnown, TWrite AWrite) {
  // The key is written in both cases, which keeps the set of fields the same for scripts whatever
  // the plan holds. AWrite must write exactly one value. It runs only when AKnown is true, so a
  // lambda passed here may read an optional that is empty otherwise.
  AJson.Key(AName);
  if (AKnown) AWrite();
  else AJson.Null();
}

// Unlike the lambda of MemberOrNull, AText is computed by the caller even when AKnown is false.
// Expressions passed here must therefore be valid in that case as well.
void StringOrNull(TJsonWriter& AJson, std::u16string_view AName, bool AKnown, const Text& AText) {
  MemberOrNull(AJson, AName, AKnown, [&] { AJson.String(AText); });
}

void BoolOrNull(TJsonWriter& AJson, std::u16string_view AName, bool AKnown, bool AValue) {
  MemberOrNull(AJson, AName, AKnown, [&] { AJson.Bool(AValue); });
}

void StringList(TJsonWriter& AJson, const std::vector<Text>& AItems) {
  AJson.BeginArray();
  for (const Text& Item : AItems) AJson.String(Item);
  AJson.EndArray();
}

// Each identifier source's file and presence (null where it was not looked
// for), then the file that gave the version.
void IdentifierJson(TJsonWriter& AJson, const Start_Kalventra::TIdentifierFacts& AId) {
  AJson.BeginObject();
  // The loop goes over the fixed table of sources rather than over Looked, so a source that was
  // not looked for still gets its two members, both null. After a version found in the first file
  // the result is binFile with its path, binExists true, dbFile null and dbExists null.
  for (const TIdentifierSource& Source : IdentifierSources) {
    const TIdentifierLook* Look = nullptr;
    for (const TIdentifierLook& Each : AId.Looked)
      if (Each.Source == &Source) Look = &Each;
    const Text Name = Source.ReportName;
    StringOrNull(AJson, Name + u"File", Look != nullptr, Look ? Look->File : Text());
    BoolOrNull(AJson, Name + u"Exists", Look != nullptr, Look && Look->Found);
  }
  StringOrNull(AJson, u"file", !AId.File.empty(), AId.File);
  // The version is a number even when no file gave one; the null in "file" tells that case apart.
  AJson.Key(u"version").Number(AId.Version);
  AJson.EndObject();
}

void SettingsJson(TJsonWriter& AJson, const Start_Kalventra::TSettingsFacts& ASettings) {
  // An empty value on a matching line is written as "", while no match gives null for both line
  // and value. The line number decides this, not the text of the value.
  const bool Matched = ASettings.Match.LineNumber > 0;
  AJson.BeginObject();
  AJson.Key(u"file").String(ASettings.File).Key(u"exists").Bool(ASettings.Exists);
  // The encoding is known only after the file was read, so both an absent file and a failed read
  // give null.
  StringOrNull(AJson, u"encoding", ASettings.Exists && ASettings.ErrorKind.empty(),
               EncodingName(ASettings.Match.Encoding));
  MemberOrNull(AJson, u"line", Matched, [&] { AJson.Number(ASettings.Match.LineNumber); });
  StringOrNull(AJson, u"value", Matched, ASettings.Match.Value);
  StringOrNull(AJson, u"error", !ASettings.ErrorKind.empty(), ASettings.ErrorKind + u": " + ASettings.ErrorMessage);
  AJson.EndObject();
}

void ProgramJson(TJsonWriter& AJson, const TLaunchPlan& APlan) {
  AJson.BeginObject();
  AJson.Key(u"value").String(APlan.ExeToStart).Key(u"path").String(APlan.Program);
  AJson.Key(u"exists").Bool(APlan.ProgramExists);
  // Whether a program can start is a question only for one that exists. An absent program gives
  // null, not false.
  BoolOrNull(AJson, u"starts", APlan.ProgramExists, APlan.ProgramStarts);
  AJson.EndObject();
}

void LegacyJson(TJsonWriter& AJson, const Start_Kalventra::TLegacyFacts& ALegacy) {
  AJson.BeginObject();
  AJson.Key(u"needed").Bool(ALegacy.Needed);
  StringOrNull(AJson, u"file", ALegacy.Needed, ALegacy.File);
  // Section and key are constants and are written even when no write is needed; file, value and
  // writable are null in that case.
  AJson.Key(u"section").String(Start_Kalventra::LegacySettingsSection);
  AJson.Key(u"key").String(Start_Kalventra::LegacySettingsKey);
  StringOrNull(AJson, u"value", ALegacy.Needed, ALegacy.Value);
  BoolOrNull(AJson, u"writable", ALegacy.Needed, ALegacy.Writable);
  StringOrNull(AJson, u"problem", ALegacy.Needed && !ALegacy.Writable, ALegacy.Problem);
  AJson.EndObject();
}

void SessionsJson(TJsonWriter& AJson, const TLaunchPlan& APlan) {
  // No sessions gives an empty array. Null is written by LaunchReportJson instead, when the launch
  // did not get as far as looking for sessions.
  AJson.BeginArray();
  for (const auto& Session : APlan.Sessions) {
    AJson.BeginObject();
    AJson.Key(u"processId").Number(static_cast<int64_t>(Session.ProcessID));
    AJson.Key(u"file").String(Session.Filename);
    AJson.EndObject();
  }
  AJson.EndArray();
}

void StartJson(TJsonWriter& AJson, const TLaunchPlan& APlan) {
  AJson.BeginObject();
  AJson.Key(u"commandLine").String(APlan.Start.CommandLine);
  // The array holds the executable and the open argument as separate items without the command
  // line's quoting, for instance /OPEN=D:\P where the command line has /OPEN="D:\P". A script need
  // not split the command line again.
  AJson.Key(u"arguments").BeginArray().String(APlan.Start.Executable).String(APlan.Start.OpenArgument).EndArray();
  AJson.Key(u"currentFolder").String(APlan.Start.CurrentFolder);
  AJson.EndObject();
}

// What the Linux side found, as far as it got; the command and the Windows
// plan once the hand-over would go ahead.
void HandOverJson(TJsonWriter& AJson, const TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan) {
  const auto& Facts = *APlan.HandOver;
  // Command, arguments, environment and Windows plan describe a run that would take place, so they
  // stay null for a refused hand-over even if some of these facts are filled in.
  const bool Ready = APlan.Outcome == TLaunchOutcome::HandOver;
  const auto Found = [&](std::u16string_view AName, const Text& AText) {
    StringOrNull(AJson, AName, !AText.empty(), AText);
  };
  AJson.BeginObject();
  AJson.Key(u"settingsFile").String(Facts.SettingsFile).Key(u"prefixSetting").String(Facts.PrefixSetting);
  AJson.Key(u"prefix").String(Facts.Prefix).Key(u"wineSetting").String(Facts.WineSetting);
  Found(u"wine", Facts.Wine);
  Found(u"windowsLauncher", Facts.WindowsLauncher);
  Found(u"windowsLauncherSource", Facts.WindowsLauncherSource);
  Found(u"windowsLauncherFile", Facts.WindowsLauncherFile);
  Found(u"installer", Facts.Installer);
  Found(u"windowsParameter", Facts.WindowsParameter);
  StringOrNull(AJson, u"command", Ready, Facts.CommandLine);
  MemberOrNull(AJson, u"arguments", Ready, [&] {
    // The executable goes in front of its arguments, so the array is the whole argument list: an
    // executable with two arguments gives three items.
    std::vector<Text> All = {Facts.Run.Executable};
    All.insert(All.end(), Facts.Run.Arguments.begin(), Facts.Run.Arguments.end());
    StringList(AJson, All);
  });
  MemberOrNull(AJson, u"environment", Ready, [&] { StringList(AJson, Facts.Run.Environment); });
  // The Windows launcher's report is put in as JSON, not as a quoted string, so it has to be one
  // complete JSON value. When the hand-over would go ahead, exactly one of windowsPlan and
  // windowsPlanProblem is known; otherwise both are null.
  MemberOrNull(AJson, u"windowsPlan", Ready && AWindowsPlan.Known, [&] { AJson.Json(AWindowsPlan.Report); });
  StringOrNull(AJson, u"windowsPlanProblem", Ready && !AWindowsPlan.Known, AWindowsPlan.Problem);
  AJson.EndObject();
}

void UnusedSettingsJson(TJsonWriter& AJson, const TLaunchPlan& APlan) {
  AJson.BeginArray();
  for (const auto& Each : APlan.UnusedSettings) {
    AJson.BeginObject();
    AJson.Key(u"line").Number(Each.LineNumber).Key(u"text").String(Each.Line).Key(u"reason").String(Each.Reason);
    AJson.EndObject();
  }
  AJson.EndArray();
}

}  // namespace

Text LaunchReportJson(const TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan) {
  const bool HasParameter = APlan.Parameter.has_value();
  const bool Program = APlan.Reached(TLaunchStep::Program);
  TJsonWriter Json;
  Json.BeginObject();
  // The text is computed even when there is no parameter, so value_or takes the place of a
  // dereference.
  StringOrNull(Json, u"parameter", HasParameter, APlan.Parameter.value_or(Text()));
  StringOrNull(Json, u"projectFolder", HasParameter, APlan.ProjectDir);
  MemberOrNull(Json, u"handOver", APlan.HandOver.has_value(), [&] { HandOverJson(Json, APlan, AWindowsPlan); });
  // A hand-over plan leaves the version to the Windows side. Its identifier is null here, just as
  // the text report leaves that section out.
  MemberOrNull(Json, u"identifier", HasParameter && !APlan.HandOver, [&] { IdentifierJson(Json, APlan.Identifier); });
  Json.Key(u"unusedSettingLines");
  UnusedSettingsJson(Json, APlan);
  MemberOrNull(Json, u"settings", APlan.Reached(TLaunchStep::Settings), [&] { SettingsJson(Json, APlan.Settings); });
  MemberOrNull(Json, u"program", Program, [&] { ProgramJson(Json, APlan); });
  MemberOrNull(Json, u"legacyWrite", APlan.Reached(TLaunchStep::LegacyWrite), [&] { LegacyJson(Json, APlan.Legacy); });
  MemberOrNull(Json, u"runningSessions", APlan.Reached(TLaunchStep::RunningSessions), [&] { SessionsJson(Json, APlan); });
  MemberOrNull(Json, u"start", Program, [&] { StartJson(Json, APlan); });
  Json.Key(u"launchInProgress").Bool(APlan.AnotherLaunchInProgress);
  Json.Key(u"decision").String(DecisionName(APlan.Outcome));
  // StopName is called even when null is written, so it also runs for a plan that starts, and
  // StopRow has to accept the Stop value of such a plan. AskFirst has a stop name here although
  // its decision is "ask".
  StringOrNull(Json, u"stop", APlan.Outcome == TLaunchOutcome::Stop || APlan.Outcome == TLaunchOutcome::AskFirst,
               StopName(APlan));
  StringOrNull(Json, u"message", !APlan.Message.empty(), ShownText(APlan));
  Json.EndObject();
  return Json.Result() + u"\n";
}

namespace {

using Start_Kalventra::TVersionLine;
using Start_Kalventra::TVersionLineState;
using Start_Kalventra::TVersionListing;

// Scripts compare these names, so renaming one changes the JSON format; the wording for people is
// in VersionLineSays.
Text StateName(TVersionLineState AState) {
  switch (AState) {
    case TVersionLineState::Found: return u"found";
    case TVersionLineState::CannotStart: return u"cannotStart";
    case TVersionLineState::NotFound: return u"notFound";
    case TVersionLineState::Empty: return u"empty";
    case TVersionLineState::Ignored: return u"ignored";
    case TVersionLineState::Refused: return u"refused";
    case TVersionLineState::NeverMatches: return u"neverMatches";
  }
  return Text();
}

// What the launch makes of the line, after the line itself.
Text VersionLineSays(const TVersionLine& ALine) {
  // The path is added only when it tells more than the line does. K.EXE resolved to C:\Suite\K.EXE
  // gives "found (C:\Suite\K.EXE)", while a value that is already the full path gives plain
  // "found".
  const Text Beside = ALine.Program != ALine.Value ? u" (" + ALine.Program + u")" : Text();
  switch (ALine.State) {
    case TVersionLineState::Found: return u"found" + Beside;
    case TVersionLineState::CannotStart: return u"found" + Beside + u", cannot start: " + ALine.Problem;
    case TVersionLineState::NotFound: return u"not found" + Beside + u": " + ALine.Problem;
    case TVersionLineState::Empty:
      // Quotes the message for this very version, with its line breaks flattened so that the entry
      // stays on its row.
      return u"empty: no entry, the launcher says \"" + OneLine(Start_Kalventra::NotRecognizedMessage(ALine.Version)) +
             u"\"";
    case TVersionLineState::Ignored: return u"ignored, line " + IntToText(ALine.WinningLine) + u" wins";
    case TVersionLineState::Refused:
      return u"not used: a project below " + IntToText(Start_Kalventra::OldestVersion) + u" is refused first";
    case TVersionLineState::NeverMatches: return u"never matches: " + ALine.Problem;
  }
  return Text();
}

}  // namespace

Text VersionListText(const TVersionListing& AListing) {
  TReport Report;
  Report.Line(u"Settings file", AListing.File + (AListing.Exists ? Text() : u" (absent)"));
  // The early returns follow the order of the facts: without a file there is nothing to read, and
  // without a successful read there is neither an encoding nor a line to list.
  if (!AListing.Exists) {
    Report.Line(u"Version lines", u"none: without the file no version is recognized");
    return Report.Result();
  }
  if (!AListing.ErrorKind.empty()) {
    Report.Line(u"Settings read", u"failed: " + AListing.ErrorKind + u": " + AListing.ErrorMessage);
    return Report.Result();
  }
  Report.Line(u"Settings text", EncodingName(AListing.Encoding));
  // A hand-over line does not end the report. The version lines are still listed after it, with
  // the remark that launches do not use them.
  if (AListing.HandOverLine)
    Report.Line(u"Hand-over", u"line " + IntToText(AListing.HandOverLine->LineNumber) + u": " +
                                  AListing.HandOverLine->Line +
                                  u": launches go to the Windows launcher in that Wine prefix, whose own settings "
                                  u"file decides; the version lines here are not used");
  for (size_t I = 0; I < AListing.UnusedSettings.size(); ++I) {
    const auto& Unused = AListing.UnusedSettings[I];
    const Text Said = u"line " + IntToText(Unused.LineNumber) + u": " + Unused.Line + u" (" + Unused.Reason + u")";
    if (I == 0)
      Report.Line(u"Line not used", Said);
    else
      Report.More(Said);
  }
  Report.Line(u"Version lines", AListing.Lines.empty() ? u"none: no version is recognized"
                                                       : IntToText(static_cast<int64_t>(AListing.Lines.size())));
  // The rows below have no label column, so they are added to a copy of the text instead of going
  // through TReport. The count above includes ignored, refused and never matching lines.
  Text Result = Report.Result();
  for (const TVersionLine& Line : AListing.Lines)
    Result += u"  " + Line.Name + u"=" + Line.Value + u"  (line " + IntToText(Line.LineNumber) + u")  " +
              VersionLineSays(Line) + u"\n";
  return Result;
}

Text VersionListJson(const TVersionListing& AListing) {
  const bool Read = AListing.Exists && AListing.ErrorKind.empty();
  TJsonWriter Json;
  Json.BeginObject();
  Json.Key(u"settingsFile").String(AListing.File).Key(u"exists").Bool(AListing.Exists);
  StringOrNull(Json, u"encoding", Read, EncodingName(AListing.Encoding));
  StringOrNull(Json, u"error", !AListing.ErrorKind.empty(), AListing.ErrorKind + u": " + AListing.ErrorMessage);
  MemberOrNull(Json, u"handOverLine", AListing.HandOverLine.has_value(), [&] {
    Json.BeginObject();
    Json.Key(u"line").Number(AListing.HandOverLine->LineNumber).Key(u"text").String(AListing.HandOverLine->Line);
    Json.EndObject();
  });
  Json.Key(u"unusedSettingLines").BeginArray();
  for (const auto& Each : AListing.UnusedSettings) {
    Json.BeginObject();
    Json.Key(u"line").Number(Each.LineNumber).Key(u"text").String(Each.Line).Key(u"reason").String(Each.Reason);
    Json.EndObject();
  }
  Json.EndArray();
  Json.Key(u"versionLines").BeginArray();
  for (const TVersionLine& Line : AListing.Lines) {
    // A name that never matches, such as 01030 with its leading zero, has no version number, so
    // null is written instead of the field's content.
    const bool Named = Line.State != TVersionLineState::NeverMatches;
    // A filled Program means that the line's program was looked for. For ignored, empty or refused
    // lines it is empty, and the three program members are null rather than false.
    const bool Checked = !Line.Program.empty();
    Json.BeginObject();
    // The text is put together again from name and value.
    Json.Key(u"line").Number(Line.LineNumber).Key(u"text").String(Line.Name + u"=" + Line.Value);
    MemberOrNull(Json, u"version", Named, [&] { Json.Number(Line.Version); });
    Json.Key(u"value").String(Line.Value).Key(u"state").String(StateName(Line.State));
    MemberOrNull(Json, u"winningLine", Line.State == TVersionLineState::Ignored,
                 [&] { Json.Number(Line.WinningLine); });
    StringOrNull(Json, u"program", Checked, Line.Program);
    // Both answers are derived from the state: CannotStart gives exists true and starts false,
    // NotFound gives false twice. States without a program would give wrong answers here, which is
    // why Checked guards both.
    BoolOrNull(Json, u"programExists", Checked, Line.State != TVersionLineState::NotFound);
    BoolOrNull(Json, u"programStarts", Checked, Line.State == TVersionLineState::Found);
    StringOrNull(Json, u"problem", !Line.Problem.empty(), Line.Problem);
    Json.EndObject();
  }
  Json.EndArray();
  Json.EndObject();
  return Json.Result() + u"\n";
}

int VersionListExitCode(const TVersionListing& AListing) {
  // Only reading the file counts. A listing whose programs are missing, or one without any version
  // line, still gives 0.
  return AListing.Exists && AListing.ErrorKind.empty() ? 0 : 1;
}

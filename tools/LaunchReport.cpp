#include "tools/LaunchReport.h"

#include <vector>

#include "core/Json.h"

using Start_Kalventra::TLaunchPlan;
using Start_Kalventra::TLaunchStop;

namespace {

constexpr int32_t OldestVersion = 1016;

Text YesNo(bool AValue) { return AValue ? u"true" : u"false"; }
Text Quoted(const Text& AText) { return u"\"" + AText + u"\""; }

// Steps are reached in order; a stop leaves the later ones out.
bool Reached(const TLaunchPlan& APlan, TLaunchStop ALaterThan) {
  static const TLaunchStop Order[] = {TLaunchStop::NoParameter,   TLaunchStop::TooOld,
                                      TLaunchStop::SettingsUnreadable, TLaunchStop::NotRecognized,
                                      TLaunchStop::ProgramMissing, TLaunchStop::LegacyWriteFails,
                                      TLaunchStop::RunningSession, TLaunchStop::None};
  int Stop = 0, Step = 0;
  for (int I = 0; I < 8; ++I) {
    if (Order[I] == APlan.Stop) Stop = I;
    if (Order[I] == ALaterThan) Step = I;
  }
  return Stop > Step;
}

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

Text StopName(TLaunchStop AStop) {
  switch (AStop) {
    case TLaunchStop::None: return u"none";
    case TLaunchStop::NoParameter: return u"noParameter";
    case TLaunchStop::TooOld: return u"tooOld";
    case TLaunchStop::SettingsUnreadable: return u"settingsUnreadable";
    case TLaunchStop::NotRecognized: return u"notRecognized";
    case TLaunchStop::ProgramMissing: return u"programMissing";
    case TLaunchStop::LegacyWriteFails: return u"legacyWriteFails";
    case TLaunchStop::RunningSession: return u"runningSession";
  }
  return Text();
}

int LaunchReportExitCode(const TLaunchPlan& APlan) { return APlan.Stop == TLaunchStop::None ? 0 : 1; }

Text LaunchReportText(const TLaunchPlan& APlan) {
  TReport Report;
  if (!APlan.Parameter) {
    Report.Line(u"Parameter", u"none");
    Report.Line(u"Decision", u"stop: the launcher ends at once and shows nothing");
    return Report.Result();
  }
  Report.Line(u"Parameter", *APlan.Parameter);
  Report.Line(u"Project folder", APlan.ProjectDir);

  const auto& Id = APlan.Identifier;
  const auto Presence = [](const Text& AFile, bool AExists) { return AFile + (AExists ? u" (present)" : u" (absent)"); };
  Report.Line(u"Identifier", Presence(Id.BinFile, Id.BinExists));
  if (!Id.DbFile.empty()) Report.More(Presence(Id.DbFile, Id.DbExists));
  Report.Line(u"Version", Id.File.empty() ? u"none: no identifier file gives one, counted as 0"
                                          : IntToText(Id.Version) + u", from " + Id.File);
  Report.Line(u"Version gate", Id.Version < OldestVersion ? IntToText(Id.Version) + u" is below 1016: refused"
                                                          : IntToText(Id.Version) + u" is 1016 or above: opened");

  if (Reached(APlan, TLaunchStop::TooOld)) {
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
  if (Reached(APlan, TLaunchStop::NotRecognized)) {
    Report.Line(u"Program", APlan.Program + (APlan.ProgramExists ? u" (present)" : u" (absent)"));
    if (APlan.Program != APlan.ExeToStart) Report.More(u"named " + Quoted(APlan.ExeToStart) + u", beside the launcher");
  }
  if (Reached(APlan, TLaunchStop::ProgramMissing)) {
    const auto& Legacy = APlan.Legacy;
    if (!Legacy.Needed) {
      Report.Line(u"Legacy write", u"none: version " + IntToText(Id.Version) + u" is 1023 or above");
    } else {
      Report.Line(u"Legacy write", Legacy.File + u", [Directories] DatabaseDir=" + Legacy.Value);
      Report.More(Legacy.Writable ? u"writable" : u"not writable: " + Legacy.Problem);
    }
  }
  if (Reached(APlan, TLaunchStop::LegacyWriteFails)) {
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
  if (Reached(APlan, TLaunchStop::NotRecognized) && APlan.ProgramExists) {
    Report.Line(u"Command line", APlan.Start.CommandLine);
    Report.Line(u"Current folder", APlan.Start.CurrentFolder);
  }
  if (APlan.AnotherLaunchInProgress)
    Report.Line(u"Another launch", u"in progress: the launcher would wait for it to end, then decide afresh");
  switch (APlan.Stop) {
    case TLaunchStop::None:
      Report.Line(u"Decision", u"start the program");
      break;
    case TLaunchStop::RunningSession:
      Report.Line(u"Decision", u"ask first: " + OneLine(APlan.Message));
      Report.More(u"Yes closes every running session, then starts the program; No starts nothing");
      break;
    default:
      Report.Line(u"Decision", u"stop: " + OneLine(APlan.Message));
  }
  return Report.Result();
}

Text LaunchReportJson(const TLaunchPlan& APlan) {
  const auto String = [](const Text& AText) { return JsonString(AText); };
  const auto OrNull = [](bool AReached, const Text& AJson) { return AReached ? AJson : Text(u"null"); };
  const auto& Id = APlan.Identifier;
  const auto& Settings = APlan.Settings;
  const auto& Legacy = APlan.Legacy;

  const Text Identifier = u"{\"binFile\":" + String(Id.BinFile) + u",\"binExists\":" + YesNo(Id.BinExists) +
                          u",\"dbFile\":" + OrNull(!Id.DbFile.empty(), String(Id.DbFile)) +
                          u",\"dbExists\":" + OrNull(!Id.DbFile.empty(), YesNo(Id.DbExists)) +
                          u",\"file\":" + (Id.File.empty() ? Text(u"null") : String(Id.File)) +
                          u",\"version\":" + IntToText(Id.Version) + u"}";
  const Text SettingsJson =
      u"{\"file\":" + String(Settings.File) + u",\"exists\":" + YesNo(Settings.Exists) + u",\"encoding\":" +
      OrNull(Settings.Exists && Settings.ErrorKind.empty(), String(EncodingName(Settings.Match.Encoding))) +
      u",\"line\":" + OrNull(Settings.Match.LineNumber > 0, IntToText(Settings.Match.LineNumber)) + u",\"value\":" +
      OrNull(Settings.Match.LineNumber > 0, String(Settings.Match.Value)) + u",\"error\":" +
      OrNull(!Settings.ErrorKind.empty(), String(Settings.ErrorKind + u": " + Settings.ErrorMessage)) + u"}";
  const Text Program = u"{\"value\":" + String(APlan.ExeToStart) + u",\"path\":" + String(APlan.Program) +
                       u",\"exists\":" + YesNo(APlan.ProgramExists) + u"}";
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

  const bool HasParameter = APlan.Parameter.has_value();
  return u"{\"parameter\":" + OrNull(HasParameter, String(APlan.Parameter.value_or(Text()))) +
         u",\"projectFolder\":" + OrNull(HasParameter, String(APlan.ProjectDir)) + u",\"identifier\":" +
         OrNull(HasParameter, Identifier) + u",\"settings\":" + OrNull(Reached(APlan, TLaunchStop::TooOld), SettingsJson) +
         u",\"program\":" + OrNull(Reached(APlan, TLaunchStop::NotRecognized), Program) + u",\"legacyWrite\":" +
         OrNull(Reached(APlan, TLaunchStop::ProgramMissing), LegacyJson) + u",\"runningSessions\":" +
         OrNull(Reached(APlan, TLaunchStop::LegacyWriteFails), Sessions) + u",\"start\":" +
         OrNull(Reached(APlan, TLaunchStop::NotRecognized), Start) + u",\"launchInProgress\":" +
         YesNo(APlan.AnotherLaunchInProgress) + u",\"decision\":" +
         String(APlan.Stop == TLaunchStop::None ? u"start" : APlan.Stop == TLaunchStop::RunningSession ? u"ask" : u"stop") +
         u",\"stop\":" + OrNull(APlan.Stop != TLaunchStop::None, String(StopName(APlan.Stop))) + u",\"message\":" +
         OrNull(!APlan.Message.empty(), String(APlan.Message)) + u"}\n";
}

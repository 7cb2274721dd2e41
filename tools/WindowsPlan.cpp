#include "tools/WindowsPlan.h"

#include "platform/Services.h"

TWindowsPlan ExplainInPrefix(const Start_Kalventra::THandOverFacts& AFacts, bool AJson) {
  const std::vector<Text> Options = AJson ? std::vector<Text>{u"--json"} : std::vector<Text>{};
  const platform::TRunResult Run = platform::Services().RunToEnd(Start_Kalventra::WindowsExplainRun(AFacts, Options));
  TWindowsPlan Plan;
  if (!Run.Started) {
    Plan.Problem = u"Wine could not be started: " + Run.Reason;
    return Plan;
  }
  Text Report = Utf8ToText(Run.Output);
  while (!Report.empty() && (Report.back() == u'\n' || Report.back() == u'\r')) Report.pop_back();
  // 0 and 1 are the tool's answers; anything else is a failure to ask it.
  const bool Answered = (Run.ExitCode == 0 || Run.ExitCode == 1) && !Report.empty() && (!AJson || Report.front() == u'{');
  if (!Answered) {
    Text Said = Utf8ToText(Run.ErrorOutput);
    while (!Said.empty() && (Said.back() == u'\n' || Said.back() == u'\r')) Said.pop_back();
    Plan.Problem = u"the ExplainLaunch beside the Windows launcher gave no plan (exit code " + IntToText(Run.ExitCode) +
                   (Said.empty() ? u")" : u"): " + Said);
    return Plan;
  }
  Plan.Known = true;
  Plan.ExitCode = Run.ExitCode;
  Plan.Report = Report;
  return Plan;
}

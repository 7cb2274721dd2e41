#include "tools/WindowsPlan.h"

#include "launcher/LaunchMessages.h"
#include "platform/Services.h"

namespace {

Text WithoutTrailingLineEnds(Text AText) {
  while (!AText.empty() && (AText.back() == u'\n' || AText.back() == u'\r')) AText.pop_back();
  return AText;
}

}  // namespace

TWindowsPlan ExplainInPrefix(const Start_Kalventra::THandOverFacts& AFacts, bool AJson) {
  const std::vector<Text> Options = AJson ? std::vector<Text>{u"--json"} : std::vector<Text>{};
  const platform::TRunResult Run = platform::Services().RunToEnd(Start_Kalventra::WindowsExplainRun(AFacts, Options));
  TWindowsPlan Plan;
  if (!Run.Started) {
    Plan.Problem = u"Wine could not be started: " + Run.Reason;
    return Plan;
  }
  const Text Report = WithoutTrailingLineEnds(Utf8ToText(Run.Output));
  // 0 and 1 are the tool's answers; anything else is a failure to ask it.
  const bool Answered = (Run.ExitCode == 0 || Run.ExitCode == 1) && !Report.empty() && (!AJson || Report.front() == u'{');
  if (!Answered) {
    // In the launcher's words for a Wine that ends without the Windows
    // launcher's outcome.
    Plan.Problem = Start_Kalventra::WineEndedWithoutOutcomeMessage(
        AFacts.WineSetting, AFacts.SettingsFile, u"the ExplainLaunch beside the Windows launcher", Run.ExitCode,
        Start_Kalventra::WineLastWords(Run.ErrorOutput));
    return Plan;
  }
  Plan.Known = true;
  Plan.ExitCode = Run.ExitCode;
  Plan.Report = Report;
  return Plan;
}

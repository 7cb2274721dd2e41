/*
 * Plans how a launch is handed to the Windows launcher inside a Wine prefix, and builds the
 * command lines for it. PlanWineHandOver reads the three settings, lets Look fill in prefix,
 * launcher, Wine and project path, and builds the run only when Look found no problem. The install
 * and explain runs are derived from those same facts, so they need a plan made first. The outcome
 * functions write and read the line that carries an exit code through a program's output, and
 * UnusedHandOverLines explains which settings lines have no effect.
 */
#include "launcher/WineHandOver.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Exceptions.h"
#include "core/HexDigits.h"
#include "launcher/LaunchMessages.h"
#include "launcher/LaunchRules.h"
#include "launcher/LauncherSettings.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/InstallLayout.h"
#include "platform/OwnProcess.h"
#include "platform/PathLookup.h"
#include "platform/PathText.h"
#include "platform/ProgramFormat.h"
#include "wineprefix/Wine32Part.h"
#include "wineprefix/WinePrefix.h"
#include "wineprefix/WineRegistry.h"

namespace Start_Kalventra {

namespace {

// Where our Windows installer records its folder (HKEY_LOCAL_MACHINE), in
// the view a 32-bit installer writes to in a 64-bit prefix first, then in
// the prefix's own view.
constexpr std::array<std::u16string_view, 2> InstallKeys = {u"Software\\Wow6432Node\\Kalventra\\Launcher",
                                                           u"Software\\Kalventra\\Launcher"};
constexpr std::u16string_view InstallValue = u"InstallDir";
// An install key as the user reads it, under its root.
Text InstallKeyName(std::u16string_view AKey) { return u"HKEY_LOCAL_MACHINE\\" + Text(AKey); }
constexpr std::u16string_view WindowsLauncherName = u"Start_Kalventra.exe";
// WindowsExplainRun expects this program in the same folder as the Windows launcher.
constexpr std::u16string_view WindowsExplainName = u"ExplainLaunch.exe";
// The order matters: UnusedHandOverLines takes index 0 to be wineprefix.
constexpr std::array<std::u16string_view, 3> HandOverNames = {u"wineprefix", u"wine", u"winelauncher"};

// The value of a settings line, or none when the file has no such line.
std::optional<Text> SettingValue(TSettingsFile& ASettings, const Text& AName) {
  const TSettingsMatch Match = ASettings.Find(AName, TNameForm::BlanksAroundEquals);
  // Line number 0 means no such line. A line with an empty value still counts as present and gives
  // an empty text.
  if (Match.LineNumber == 0) return std::nullopt;
  return Match.Value;
}

// A word a POSIX shell reads back as it is.
Text ShellQuoted(const Text& AWord) {
  // Single quotes keep everything literal except a single quote itself, which closes the word,
  // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  Text Result = u"'";
  for (const char16_t C : AWord) Result += C == u'\'' ? Text(u"'\\''") : Text(1, C);
  return Result + u"'";
}

Text DescribeCharacter(char16_t AChar) {
  // A control character would be invisible between quotes, so it is named by its code; below 0x20
  // two hex digits after the fixed zeros are enough.
  if (AChar >= 0x20) return u"\"" + Text(1, AChar) + u"\"";
  return Text(u"the control character U+00") + char16_t(UpperHexDigit(AChar >> 4)) + char16_t(UpperHexDigit(AChar));
}

// Why the name a Windows form stopped at cannot be one there.
Text WindowsNameProblemText(const wineprefix::TWindowsForm& AForm) {
  switch (AForm.Check.Problem) {
    case wineprefix::TWindowsNameProblem::ForbiddenCharacter:
      return ForbiddenCharacterProblem(DescribeCharacter(AForm.Check.Forbidden));
    case wineprefix::TWindowsNameProblem::TrailingDotOrBlank:
      return TrailingDotOrBlankProblem(AForm.Name, AForm.Check.Meant);
    case wineprefix::TWindowsNameProblem::DeviceName:
      return DeviceNameProblem(AForm.Check.Meant);
    case wineprefix::TWindowsNameProblem::NotUtf8: {
      // For this problem Forbidden carries a raw byte and not a character, so it is shown as a
      // number, such as 0xE9.
      const char16_t Byte = AForm.Check.Forbidden;
      return NotUtf8NameProblem(u"0x" + Text{char16_t(UpperHexDigit(Byte >> 4 & 0xF)), char16_t(UpperHexDigit(Byte & 0xF))});
    }
    case wineprefix::TWindowsNameProblem::None:
      break;
  }
  return Text();
}

// The Windows launcher the prefix's registry records; sets the source.
Text RecordedWindowsLauncher(const Text& APrefix, Text& ASource) {
  try {
    const std::unique_ptr<TStream> Registry = platform::OpenFileForReading(APrefix + u"/system.reg");
    for (const std::u16string_view Key : InstallKeys) {
      // Both keys are searched in one open stream, so each search has to start again from the
      // beginning.
      Registry->SetPosition(0);
      const std::optional<Text> Folder = wineprefix::RegistryString(*Registry, Text(Key), Text(InstallValue));
      // A missing or empty folder moves on to the next key. The check also makes the call to
      // back() below valid.
      if (!Folder || Folder->empty()) continue;
      ASource = InstallKeyName(Key) + u", " + Text(InstallValue);
      return *Folder + (Folder->back() == u'\\' ? u"" : u"\\") + Text(WindowsLauncherName);
    }
  } catch (const std::exception&) {
    // A registry that cannot be read records no launcher.
  }
  return Text();
}

// Where our 32-bit installer puts the Windows launcher by itself: the
// program files of 32-bit programs, which a 64-bit prefix keeps apart.
Text DefaultInstallFolder(const Text& APrefix) {
  uint32_t Attributes = 0;
  // The syswow64 folder is what marks a 64-bit prefix; a plain file of that name does not count.
  const bool Wow64 = platform::ReadAttributes(APrefix + u"/drive_c/windows/syswow64", Attributes) &&
                     (Attributes & platform::faDirectory) != 0;
  return Wow64 ? u"C:\\Program Files (x86)\\Kalventra Launcher" : u"C:\\Program Files\\Kalventra Launcher";
}

bool NamesDefaultPrefix(const Text& APrefixSetting) {
  // The setting is lowered first, so "Default" and "DEFAULT" name the default prefix too.
  return AsciiLowerCase(APrefixSetting) == DefaultWinePrefixSetting;
}

// The prefix's folder as the setting names it: the user's default prefix,
// as Wine itself picks it, or a path, "~/" standing for the home folder;
// without trailing delimiters.
Text PrefixFolder(const Text& APrefixSetting) {
  // With "default" and no WINEPREFIX set, the result goes from "~/.wine" to, say,
  // "/home/user/.wine". A setting of "/opt/pfx//" ends as "/opt/pfx", while a lone "/" is kept.
  Text Result = APrefixSetting;
  if (NamesDefaultPrefix(APrefixSetting)) {
    Result = platform::EnvironmentValue(u"WINEPREFIX");
    if (Result.empty()) Result = u"~/.wine";
  }
  if (Result.rfind(u"~/", 0) == 0) {
    // Without a known home folder the "~/" stays, and Look then refuses the path as not absolute.
    // substr(1) keeps the slash after the tilde.
    const Text Home = platform::HomeFolder();
    if (!Home.empty()) Result = Home + Result.substr(1);
  }
  while (Result.size() > 1 && Result.back() == u'/') Result.pop_back();
  return Result;
}

// Where the prefix's folder came from, for the messages about it.
Text PrefixSourceText(const Text& APrefixSetting, const Text& ASettingsFile) {
  if (!NamesDefaultPrefix(APrefixSetting)) return u"wineprefix= in " + ASettingsFile;
  // Has to make the same choice as PrefixFolder, or the message would name the wrong source.
  const Text Picked = platform::EnvironmentValue(u"WINEPREFIX").empty() ? u"~/.wine" : u"$WINEPREFIX";
  return Picked + u", the default prefix for wineprefix=" + APrefixSetting + u" in " + ASettingsFile;
}

// Fills in the prefix, the Windows launcher, Wine and the project's path,
// stopping at the first problem.
void Look(THandOverFacts& AFacts, const Text& AProjectDir, const Text& ALauncherPath) {
  // Facts gathered before a refusal stay filled in, so a caller can still show how far the search
  // came.
  const auto Refuse = [&](THandOverProblem AProblem, Text AMessage) {
    AFacts.Problem = AProblem;
    AFacts.Message = std::move(AMessage);
  };
  const Text& Settings = AFacts.SettingsFile;
  const Text PrefixSource = PrefixSourceText(AFacts.PrefixSetting, Settings);
  AFacts.Prefix = PrefixFolder(AFacts.PrefixSetting);
  // The empty test comes first because front() needs at least one character.
  if (AFacts.Prefix.empty() || AFacts.Prefix.front() != u'/')
    return Refuse(THandOverProblem::PrefixUnusable, WinePrefixNotAbsoluteMessage(AFacts.Prefix, PrefixSource));
  if (!wineprefix::IsWinePrefix(AFacts.Prefix))
    return Refuse(THandOverProblem::PrefixUnusable, NotAWinePrefixMessage(AFacts.Prefix, PrefixSource));

  // Sets WindowsLauncherFile on every call, even when it returns false, and uses the
  // WindowsLauncher set just before.
  const auto LauncherThere = [&] {
    AFacts.WindowsLauncherFile = wineprefix::LinuxFormOf(AFacts.Prefix, AFacts.WindowsLauncher);
    return !AFacts.WindowsLauncherFile.empty() && platform::FileExists(AFacts.WindowsLauncherFile);
  };
  // A launcher named in the settings is taken at its word: when it is missing the launch is
  // refused, and no installation is planned in its place.
  if (!AFacts.LauncherSetting.empty()) {
    AFacts.WindowsLauncher = AFacts.LauncherSetting;
    AFacts.WindowsLauncherSource = u"winelauncher= in " + Settings;
    if (!LauncherThere())
      return Refuse(THandOverProblem::WindowsLauncherMissing,
                    WindowsLauncherMissingMessage(AFacts.WindowsLauncher, AFacts.WindowsLauncherSource, AFacts.Prefix));
  } else {
    AFacts.WindowsLauncher = RecordedWindowsLauncher(AFacts.Prefix, AFacts.WindowsLauncherSource);
    const bool Recorded = !AFacts.WindowsLauncher.empty();
    // LauncherThere is skipped when nothing is recorded, since there is no path to convert yet.
    if (!Recorded || !LauncherThere()) {
      // Installed first, where the Linux install brought the installer:
      // into the folder recorded, or where the installer puts it itself.
      AFacts.Installer = PackagedWindowsInstaller(ALauncherPath);
      // Without an installer the two refusals differ: here no install folder is known at all,
      // below one is recorded but its launcher is gone.
      if (AFacts.Installer.empty() && !Recorded)
        return Refuse(THandOverProblem::WindowsLauncherMissing,
                      WindowsLauncherNotRecordedMessage(AFacts.Prefix, InstallKeyName(InstallKeys[1]), Settings));
      if (AFacts.Installer.empty())
        return Refuse(THandOverProblem::WindowsLauncherMissing,
                      WindowsLauncherMissingMessage(AFacts.WindowsLauncher, AFacts.WindowsLauncherSource, AFacts.Prefix));
      // A recorded path is kept, so the installer goes back into the folder the registry names.
      if (!Recorded) AFacts.WindowsLauncher = DefaultInstallFolder(AFacts.Prefix) + u"\\" + Text(WindowsLauncherName);
      AFacts.WindowsLauncherSource = u"installed first from " + AFacts.Installer;
      // Called only to fill in WindowsLauncherFile for the launcher's path after installation; its
      // result does not matter here.
      LauncherThere();
    }
  }

  // A bare name such as "wine" is searched for on the search path; a setting with a slash, such as
  // "/opt/wine/bin/wine", is used as it stands.
  AFacts.Wine = AFacts.WineSetting.find(u'/') == Text::npos ? platform::FindProgramOnSearchPath(AFacts.WineSetting)
                                                            : AFacts.WineSetting;
  // The text decides and not a return value: each branch that finds a fault leaves its reason in
  // Problem, and an empty Problem means Wine can be started.
  Text Problem;
  if (AFacts.Wine.empty())
    Problem = NotOnSearchPathProblem();
  else if (!platform::FileExists(AFacts.Wine))
    Problem = platform::NoSuchFileText();
  else
    platform::ProgramWouldStart(AFacts.Wine, Problem);
  if (!Problem.empty())
    return Refuse(THandOverProblem::WineCannotStart, WineCannotStartMessage(AFacts.WineSetting, Settings, Problem));
  // Known here, while Wine's own words for it would be hidden (WINEDEBUG).
  const wineprefix::TWine32Part Part = wineprefix::Find32BitPart(AFacts.Wine);
  // When SystemRunsNone is set, the message gets an empty text in place of an install command.
  if (Part.Missing())
    return Refuse(THandOverProblem::Wine32Missing,
                  Wine32MissingMessage(AFacts.WineSetting, Settings, Part.Loader, Part.Reason,
                                       Part.SystemRunsNone ? Text() : wineprefix::Wine32InstallCommand(),
                                       Part.SystemRunsNone));

  // The Windows launcher needs the project as a Windows path, so a folder no drive of the prefix
  // reaches, or a name Windows does not allow, ends the plan here.
  const wineprefix::TWindowsForm Form = wineprefix::WindowsFormOf(AFacts.Prefix, AProjectDir);
  switch (Form.Problem) {
    case wineprefix::TWindowsFormProblem::None:
      break;
    case wineprefix::TWindowsFormProblem::NoDrive:
      return Refuse(THandOverProblem::PathOutsidePrefix, ProjectOutsidePrefixMessage(AProjectDir, AFacts.Prefix));
    case wineprefix::TWindowsFormProblem::NameNotForWindows:
      return Refuse(THandOverProblem::PathNotForWindows,
                    ProjectNameNotForWindowsMessage(AProjectDir, Form.Name, WindowsNameProblemText(Form)));
  }
  AFacts.WindowsParameter = Form.Path;
}

// HandOverOutcomeLine writes this text and HandOverOutcomeIn looks for it, so both sides of a
// hand-over must agree on it to the letter.
constexpr std::string_view OutcomeMarker = "Start_Kalventra outcome: ";

// The lines of a program's output, without their line ends.
std::vector<std::string> LinesOf(const std::string& AOutput) {
  std::vector<std::string> Lines;
  size_t Start = 0;
  // "a\r\nb" gives "a" and "b". A line end at the very end adds no empty line, and a last line
  // without one is still kept.
  while (Start < AOutput.size()) {
    size_t End = AOutput.find('\n', Start);
    if (End == std::string::npos) End = AOutput.size();
    std::string Line = AOutput.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Lines.push_back(std::move(Line));
    Start = End + 1;
  }
  return Lines;
}

}  // namespace

// Must stay in lower case, because NamesDefaultPrefix compares it with a lowered setting.
const Text DefaultWinePrefixSetting = u"default";
const Text HandOverOutcomeVariable = u"KAL_HANDOVER_OUTCOME";
const Text HandOverInputVariable = u"KAL_HANDOVER_INPUT";

Text HandOverOutcomeLine(int AExitCode) { return Utf8ToText(OutcomeMarker) + IntToText(AExitCode) + u"\n"; }

std::optional<int> HandOverOutcomeIn(const std::string& AOutput) {
  // A later valid outcome line replaces an earlier one; without any the result stays empty, which
  // is different from exit code 0.
  std::optional<int> Result;
  for (const std::string& Line : LinesOf(AOutput)) {
    // The marker must start the line, so the same words further along in other output are not
    // taken for an outcome.
    if (Line.rfind(OutcomeMarker, 0) != 0) continue;
    const std::string Number = Line.substr(OutcomeMarker.size());
    // Only what the launcher writes: a decimal exit code, nothing more.
    const bool Digits = !Number.empty() && Number.size() <= 9 &&
                        Number.find_first_not_of("0123456789") == std::string::npos;
    // At most nine digits reach this point, so the number always fits an int and std::stoi cannot
    // throw.
    if (Digits) Result = std::stoi(Number);
  }
  return Result;
}

Text WineLastWords(const std::string& AErrorOutput) {
  // The length is counted in UTF-16 units, for each line on its own and not for the joined text.
  constexpr size_t MostLines = 3, MostUnits = 300;
  std::vector<Text> Said;
  for (const std::string& Line : LinesOf(AErrorOutput))
    if (Line.find_first_not_of(" \t") != std::string::npos) Said.push_back(Utf8ToText(Line));
  Text Result;
  // With five lines said the loop starts at index 2 and keeps the last three. The size test avoids
  // an unsigned subtraction below zero.
  for (size_t I = Said.size() > MostLines ? Said.size() - MostLines : 0; I < Said.size(); ++I) {
    Text Line = Said[I];
    // A long line keeps 300 units and gets an ellipsis; when unit 300 is the first half of a
    // surrogate pair, only 299 are kept.
    if (Line.size() > MostUnits) {
      // Not between the halves of a character.
      const size_t Cut = Line[MostUnits - 1] >= 0xD800 && Line[MostUnits - 1] < 0xDC00 ? MostUnits - 1 : MostUnits;
      Line = Line.substr(0, Cut) + u"\u2026";
    }
    Result += (Result.empty() ? u"" : u" ") + Line;
  }
  return Result;
}

std::optional<THandOverFacts> PlanWineHandOver(TSettingsFile& ASettings, const Text& AProjectDir,
                                               const Text& ALauncherPath) {
  // An empty result means that no hand-over is planned, while facts with a Problem mean that one
  // was asked for but cannot be carried out.
  if (!SuiteRunsUnderWine() || !ASettings.Exists()) return std::nullopt;
  THandOverFacts Facts;
  Facts.SettingsFile = ASettings.Path();
  try {
    const std::optional<Text> Prefix = SettingValue(ASettings, u"wineprefix");
    // Only a wineprefix line turns the hand-over on; wine and winelauncher by themselves change
    // nothing.
    if (!Prefix) return std::nullopt;
    Facts.PrefixSetting = *Prefix;
    Facts.WineSetting = SettingValue(ASettings, u"wine").value_or(u"wine");
    Facts.LauncherSetting = SettingValue(ASettings, u"winelauncher").value_or(Text());
  } catch (const Exception&) {
    // The file stays unreadable for this launch: the version lookup reports it.
    return std::nullopt;
  }
  Look(Facts, AProjectDir, ALauncherPath);
  // The run and its command line stay empty after a problem, so check Problem before using them.
  if (Facts.Problem != THandOverProblem::None) return Facts;

  Facts.Run.Executable = Facts.Wine;
  // Wine gets the Windows launcher as its program, and the launcher gets the project's Windows
  // path as its only parameter.
  Facts.Run.Arguments = {Facts.WindowsLauncher, Facts.WindowsParameter};
  Facts.Run.Environment = {u"WINEPREFIX=" + Facts.Prefix, u"WINEDEBUG=-all", HandOverOutcomeVariable + u"=1",
                           HandOverInputVariable + u"=1"};
  Facts.Run.InputEndsWithCaller = true;
  // The run itself, as a shell would take it: what is shown is what runs.
  for (const Text& Entry : Facts.Run.Environment) {
    // The name and its equals sign stay outside the quotes, or a shell would not read the word as
    // an assignment.
    const size_t Equals = Entry.find(u'=');
    const Text Value = Entry.substr(Equals + 1);
    // WINEDEBUG=-all stays bare, but a slash is not among the plain characters, so a prefix is
    // shown as WINEPREFIX='/home/user/.wine'. An empty value is quoted as well.
    const bool Plain = !Value.empty() && Value.find_first_not_of(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                                 u"0123456789_.,:+-") == Text::npos;
    Facts.CommandLine += Entry.substr(0, Equals + 1) + (Plain ? Value : ShellQuoted(Value)) + u" ";
  }
  Facts.CommandLine += ShellQuoted(Facts.Run.Executable);
  for (const Text& Argument : Facts.Run.Arguments) Facts.CommandLine += u" " + ShellQuoted(Argument);
  return Facts;
}

std::vector<TUnusedSetting> UnusedHandOverLines(TSettingsFile& ASettings) {
  std::vector<TUnusedSetting> Result;
  if (!ASettings.Exists()) return Result;
  try {
    // Holds, for each name, the number of the line the launcher takes its value from, or 0 when
    // there is none.
    std::array<int64_t, HandOverNames.size()> Used{};
    for (size_t I = 0; I < HandOverNames.size(); ++I)
      Used[I] = ASettings.Find(Text(HandOverNames[I]), TNameForm::BlanksAroundEquals).LineNumber;
    for (const TSettingsLine& Each : ASettings.LinesNamedLike(u"wine")) {
      // Without an equals sign substr gets npos as its length, and the whole line is taken as the
      // name.
      const size_t Equals = Each.Line.find(u'=');
      Text Name = AsciiLowerCase(Each.Line.substr(0, Equals));
      // First is found before trimming and is used again below to tell whether blanks stand before
      // the name.
      const size_t First = Name.find_first_not_of(u" \t");
      Name = First == Text::npos ? Text() : Name.substr(First, Name.find_last_not_of(u" \t") + 1 - First);
      size_t Known = 0;
      while (Known < HandOverNames.size() && Name != HandOverNames[Known]) ++Known;
      Text Reason;
      if (Equals == Text::npos)
        Reason = u"no \"=\" after the name";
      else if (Known == HandOverNames.size())
        Reason = u"not a name the launcher reads (wineprefix, wine, winelauncher)";
      else if (First != 0)
        Reason = u"blanks before the name";
      else if (Used[Known] != Each.LineNumber)
        Reason = u"line " + IntToText(Used[Known]) + u" names " + Name + u" first, and the first one counts";
      else if (!SuiteRunsUnderWine())
        Reason = u"this launcher starts the suite itself";
      else if (Used[0] == 0)
        Reason = u"without a wineprefix line nothing is handed to Wine";
      // A line without a reason is in use and is not listed.
      if (!Reason.empty()) Result.push_back({Each.LineNumber, Each.Line, Reason});
    }
  } catch (const Exception&) {
    // The version lookup reports a file that cannot be read.
  }
  return Result;
}

Text PackagedWindowsInstaller(const Text& ALauncherPath) {
  // Look takes an empty path from here to mean that there is no installer to run.
  return platform::SharedDataFile(ALauncherPath, u"kalventra-launcher/windows/Kalventra-Launcher-setup.exe");
}

platform::TProgramRun WindowsLauncherInstallRun(const THandOverFacts& AFacts) {
  platform::TProgramRun Run;
  Run.Executable = AFacts.Wine;
  const Text& Launcher = AFacts.WindowsLauncher;
  // /D= comes last, unquoted, blanks and all.
  Run.Arguments = {AFacts.Installer, u"/S", u"/D=" + Launcher.substr(0, Launcher.find_last_of(u'\\'))};
  Run.Environment = {u"WINEPREFIX=" + AFacts.Prefix, u"WINEDEBUG=-all"};
  return Run;
}

platform::TProgramRun WindowsExplainRun(const THandOverFacts& AFacts, const std::vector<Text>& AOptions) {
  // Copying the planned run keeps Wine and the environment the same as for the launch; only the
  // arguments are replaced. The plan must therefore have succeeded.
  platform::TProgramRun Run = AFacts.Run;
  const Text Launcher = AFacts.WindowsLauncher;
  const size_t Folder = Launcher.find_last_of(u"\\/");
  // Without a delimiter Folder is npos, and adding 1 wraps to 0, which leaves the bare program
  // name.
  Run.Arguments = {Launcher.substr(0, Folder + 1) + Text(WindowsExplainName)};
  Run.Arguments.insert(Run.Arguments.end(), AOptions.begin(), AOptions.end());
  Run.Arguments.push_back(u"--launcher");
  Run.Arguments.push_back(Launcher);
  // Separates the options from the project's path, so that the path is not read as one of them.
  Run.Arguments.push_back(u"--");
  Run.Arguments.push_back(AFacts.WindowsParameter);
  return Run;
}

}  // namespace Start_Kalventra

/*
 * Collects the facts for a launch as plain values, each step feeding on what an earlier one found.
 * The parameter becomes a project folder, the folder gives a version, the version selects a
 * settings line, and the program named there is turned into a path, checked and described for
 * starting. The legacy file and the running sessions are looked up separately. The functions share
 * no state of their own, and many negative answers come back as empty text or a false flag.
 */
#include "launcher/LaunchFacts.h"

#include "core/Exceptions.h"
#include "files/FileUtilities.h"
#include "launcher/LaunchMessages.h"
#include "launcher/LaunchRules.h"
#include "platform/AnsiCodePage.h"
#include "platform/Files.h"
#include "platform/PathLookup.h"
#include "platform/PathText.h"
#include "platform/Services.h"
#include "platform/WriteProbe.h"
#include "projectid/IdentifierSources.h"

namespace Start_Kalventra {

Text NormaliseProjectDir(Text AParameter) {
  // Relative to the launcher's current folder, which the started program
  // does not share.
  if (!AParameter.empty()) {
    // A failed expansion gives empty text; the parameter is then kept as typed.
    const Text Absolute = platform::ExpandFileName(AParameter);
    if (!Absolute.empty()) AParameter = Absolute;
  }
  // A path to an identifier file stands for its folder; a link to one (on
  // the desktop, say) for the folder of the file it leads to.
  if (IsIdentifierFileName(platform::ExtractFileName(AParameter)))
    AParameter = platform::ExtractFilePath(platform::ResolveLink(AParameter));
  return platform::IncludeTrailingPathDelimiter(AParameter);
}

TIdentifierFacts ReadProjectVersion(const Text& AFolder) {
  TIdTable Table(AFolder);
  TIdentifierFacts Facts;
  if (Table.Exists()) {
    Facts.Version = Table.Version();
    Facts.File = Table.VersionFile();
  }
  // Filled in even when no version was found, so the caller can still tell which files were tried.
  Facts.Looked = Table.Looked();
  return Facts;
}

TSettingsFacts LookupExecutable(int32_t AVersion, TSettingsFile& ASettings) {
  TSettingsFacts Facts;
  Facts.File = ASettings.Path();
  Facts.Exists = ASettings.Exists();
  // A missing file leaves the error fields empty; an unreadable one has Exists true and ErrorKind
  // set, which keeps the two cases apart.
  if (!Facts.Exists) return Facts;
  try {
    // The key is the version in decimal: 1020 finds the line starting "1020=".
    Facts.Match = ASettings.Find(IntToText(AVersion));
  } catch (const Exception& Error) {
    Facts.ErrorKind = Error.Kind();
    Facts.ErrorMessage = Error.Message();
  }
  return Facts;
}

Text ProgramPath(const Text& AExeToStart, const Text& ALauncherPath) {
  // Any folder part, even a relative one, keeps the value unchanged.
  if (!platform::ExtractFilePath(AExeToStart).empty()) return AExeToStart;
  return platform::ExtractFilePath(ALauncherPath) + AExeToStart;
}

Text ProgramFile(const Text& AProgram) {
  if (platform::FileExists(AProgram)) return AProgram;
  const Text Name = platform::ExtractFileName(AProgram);
  // The exact spelling was tried first. Only the last path part is searched for a dot, so a dotted
  // folder does not matter: "tools.v2/KALVENTRA" may still get the extension, "KALVENTRA.OLD" does
  // not.
  if (!platform::ProgramExtension.empty() && Name.find(u'.') == Text::npos &&
      platform::FileExists(AProgram + platform::ProgramExtension))
    return AProgram + platform::ProgramExtension;
  return Text();
}

bool ProgramStarts(const Text& AFile, Text& AProblem) {
  const platform::TStartResult Check = platform::Services().CheckProgram(AFile);
  AProblem = Check.Reason;
  return Check.Started;
}

platform::TProgramStart ProgramStartFor(const Text& AProgram, const Text& AProjectFolder) {
  // A root keeps its delimiter, because "D:" without it means the current folder on that drive.
  const Text ProjectArgument = platform::ExcludeTrailingPathDelimiterBelowRoot(AProjectFolder);
  platform::TProgramStart Start;
  Start.Executable = AProgram;
  Start.CommandLine = u"\"" + AProgram + u"\" /OPEN=\"" + ProjectArgument + u"\"";
  Start.OpenArgument = u"/OPEN=" + ProjectArgument;
  Start.CurrentFolder = platform::ExcludeTrailingPathDelimiterBelowRoot(platform::ExtractFilePath(AProgram));
  return Start;
}

TLegacyFacts LegacySettingsFor(const Text& AProjectDir) {
  TLegacyFacts Facts;
  Facts.Needed = true;
  Facts.File = GetWindowsDir();
  // The empty test must come first, since back() on an empty string is undefined.
  if (Facts.File.empty() || Facts.File.back() != platform::PathDelim) Facts.File += platform::PathDelim;
  Facts.File += u"SONDRAVE.INI";
  // The older programs read the file in the ANSI code page: a name that
  // does not survive it would name another folder, or none.
  Facts.Value = AProjectDir;
  // The short form has to pass the same test before it replaces the long one; otherwise Value
  // stays empty and is reported below.
  if (!platform::SurvivesAnsiCodePage(Facts.Value)) {
    const Text Short = platform::ShortPathName(AProjectDir);
    Facts.Value = !Short.empty() && platform::SurvivesAnsiCodePage(Short)
                      ? platform::IncludeTrailingPathDelimiter(Short)
                      : Text();
  }
  // The file is probed only once the value can be recorded, so Writable stays false for the first
  // two problems. The explicit length 3 makes the search include the NUL, which would otherwise
  // end the character set.
  if (Facts.Value.empty())
    Facts.Problem = UnrecordableFolderNameProblem();
  else if (Facts.Value.find_first_of(u"\r\n\0", 0, 3) != Text::npos)
    Facts.Problem = LineBreakInFolderNameProblem();
  else
    Facts.Writable = platform::ProbeWritable(Facts.File, Facts.Problem);
  return Facts;
}

Text SuiteExecutableOf(const TProcessEntry& AEntry) {
  // Upper-casing first lets "kalventra.exe" match the listed "KALVENTRA.EXE".
  const Text Name = platform::ExtractFileName(AsciiUpperCase(AEntry.Filename));
  for (const std::u16string_view Suite : SuiteExecutables)
    if (Name == Suite) return Name;
  return Text();
}

Text SessionFileName(const Text& AFilename) {
  return AsciiLowerCase(platform::ExtractFileName(AsciiUpperCase(AFilename)));
}

std::vector<TSessionFacts> FindRunningSessions() {
  std::vector<TSessionFacts> Result;
  const TRunningProcesses Processes;
  for (int32_t Index = 0; Index < Processes.Count(); ++Index) {
    const TProcessEntry& Entry = *Processes.ProcessList(Index);
    // The id and full file name are stored in the result itself, because Entry refers into a
    // process list that ends with this function.
    if (!SuiteExecutableOf(Entry).empty()) Result.push_back({Entry.ProcessID, Entry.Filename});
  }
  return Result;
}

}  // namespace Start_Kalventra

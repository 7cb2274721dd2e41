/*
 * Builds the launcher's texts by joining fixed wording with the values a caller passes, without
 * choosing when one is shown. Whole messages bring their own quotes and full stops, while the
 * functions ending in Problem return pieces that read on from the sentence they are set into. Who
 * supplies the full stop therefore differs from message to message and is a rule between caller
 * and function. The tests compare several of these texts character by character, so a change of
 * wording or spacing here shows up there.
 */
#include "launcher/LaunchMessages.h"

#include "core/Text.h"
#include "platform/IniFile.h"

namespace Start_Kalventra {

// Built once at program start, unlike the texts below, so nothing has to be put together at the
// moment memory has run out. The extern declaration in the header gives this constant external
// linkage; a const at namespace scope would otherwise be local to this file.
const Text OutOfMemoryMessage = u"Out of memory";

Text TooOldMessage() { return u"Project to old to open with Kalventra or Sondrave"; }

Text NotRecognizedMessage(int32_t AVersion) { return u"Version of project not recognized (" + IntToText(AVersion) + u")"; }

// Expects at least one name: an empty list would give an empty pair of quotes and the plural
// wording.
Text RunningSessionQuestion(const std::vector<Text>& ARunningExes) {
  // "a", "b" and "c": each session named, so that Yes means what it says.
  Text Names;
  // The outermost quotes are added after the loop, so each separator closes the name before it and
  // opens the next. For a, b and c, I = 1 adds the comma form and I = 2, the last, adds "and"; two
  // names get only "and".
  for (size_t I = 0; I < ARunningExes.size(); ++I) {
    if (I > 0) Names += I + 1 == ARunningExes.size() ? u"\" and \"" : u"\", \"";
    Names += ARunningExes[I];
  }
  const bool One = ARunningExes.size() == 1;
  const Text Closing = One ? u"this session" : u"these sessions";
  return u"\"" + Names + u"\" already running. Close " + Closing + u" now?" + u"\r" + u"\r" + u"Warning: " + u"\r" +
         u"Closing " + Closing + u" can result in a corrupt project!";
}

// The two parts are independent, and either may be empty, but not both: then only the closing
// sentence would be left, with a stray full stop before it.
Text StillRunningMessage(const std::vector<Text>& ANames, const Text& AKeptOpen) {
  Text Names;
  for (const Text& Name : ANames) Names += (Names.empty() ? u"\"" : u", \"") + Name + u"\"";
  Text Message;
  if (!Names.empty()) Message = Names + u" could not be closed and still runs";
  // With a.exe still running and b.exe kept open, the parts are joined by a semicolon: "a.exe"
  // could not be closed and still runs; "b.exe" asked before closing and was kept open. Without
  // the first part no semicolon is written.
  if (!AKeptOpen.empty())
    Message += (Message.empty() ? u"\"" : u"; \"") + AKeptOpen + u"\" asked before closing and was kept open";
  return Message + u". Nothing was started.";
}

// The reason ends the message and nothing is added after it, so a system text such as "Access is
// denied." keeps its own full stop.
Text StartFailureMessage(const Text& AProgram, int32_t AVersion, const Text& ASettingsFile, int64_t ALineNumber,
                         const Text& AReason) {
  return u"Cannot start \"" + AProgram + u"\" for version " + IntToText(AVersion) + u" (" + ASettingsFile +
         u", line " + IntToText(ALineNumber) + u"): " + AReason;
}

Text LegacyWriteFailureMessage(const Text& AFile, const Text& AProblem) {
  const Text Failure = platform::UnableToWriteText(AFile);
  // Without a known problem the colon is left out too, so the text does not end in a dangling ":
  // ".
  return AProblem.empty() ? Failure : Failure + u": " + AProblem;
}

Text LegacyNotPutBackMessage(const Text& AFile, const Text& AReason) {
  return u"\"" + AFile + u"\" was written for this start and could not be put back as it was: " + AReason;
}

Text UnrecordableFolderNameProblem() {
  return u"The project folder's name cannot be written in the system's ANSI code page, and it has no short form "
         u"that can.";
}

Text LineBreakInFolderNameProblem() {
  return u"The project folder's name holds a line break, which a line of SONDRAVE.INI cannot hold.";
}

Text WinePrefixNotAbsoluteMessage(const Text& APrefix, const Text& ASource) {
  return u"The Wine prefix \"" + APrefix + u"\" (" + ASource + u") is not an absolute path. Nothing was started.";
}

// The command comes last and has no full stop after it, so that it can be copied to the end of the
// text.
Text NotAWinePrefixMessage(const Text& APrefix, const Text& ASource) {
  return u"\"" + APrefix + u"\" (" + ASource +
         u") is not a Wine prefix: it has no system.reg and dosdevices. Install the suite and the Windows launcher "
         u"into the prefix first; the launcher never makes one. Nothing was started. Make it with: WINEPREFIX='" +
         APrefix + u"' wineboot";
}

Text WindowsLauncherNotRecordedMessage(const Text& APrefix, const Text& AKey, const Text& ASettingsFile) {
  return u"No Windows launcher is recorded in the Wine prefix \"" + APrefix + u"\" (" + AKey +
         u"). Install it into the prefix, or name it with winelauncher= in " + ASettingsFile +
         u". Nothing was started.";
}

Text WindowsLauncherMissingMessage(const Text& AWindowsLauncher, const Text& ASource, const Text& APrefix) {
  return u"The Windows launcher \"" + AWindowsLauncher + u"\" (" + ASource + u") is not in the Wine prefix \"" +
         APrefix + u"\". Nothing was started.";
}

// A full stop is added after AReason, so the reason must come without one, as
// NotOnSearchPathProblem does.
Text WineCannotStartMessage(const Text& AWineSetting, const Text& ASettingsFile, const Text& AReason) {
  return u"Cannot start Wine \"" + AWineSetting + u"\" (wine= in " + ASettingsFile + u", or its default): " + AReason +
         u". Nothing was started.";
}

Text NotOnSearchPathProblem() { return u"no program of that name on the PATH"; }

Text InstallWindowsLauncherQuestion(const Text& APrefix, const Text& AInstaller) {
  return u"The Windows launcher is not installed in the Wine prefix \"" + APrefix +
         u"\". Install it there now?" + u"\r" + u"\r" + u"From: " + AInstaller;
}

Text WindowsLauncherNotInstalledMessage(const Text& APrefix, const Text& AInstaller) {
  return u"The Windows launcher is not installed in the Wine prefix \"" + APrefix + u"\". Nothing was started. " +
         u"Install it with: WINEPREFIX='" + APrefix + u"' wine '" + AInstaller + u"'";
}

// Here AWhy must bring its own full stop: the next sentence follows after a blank only.
Text WindowsLauncherInstallFailedMessage(const Text& APrefix, const Text& AInstaller, const Text& AWhy) {
  return u"The Windows launcher could not be installed in the Wine prefix \"" + APrefix + u"\" from \"" + AInstaller +
         u"\": " + AWhy + u" Nothing was started.";
}

Text Wine32MissingMessage(const Text& AWineSetting, const Text& ASettingsFile, const Text& ALoader,
                          const Text& AReason, const Text& AInstallCommand, bool ASystemRunsNone) {
  Text Reason = AReason;
  // The reason goes inside parentheses in the middle of a sentence, so one closing full stop is
  // dropped: "Access is denied." becomes (Access is denied).
  if (!Reason.empty() && Reason.back() == u'.') Reason.pop_back();
  const Text Start = u"Wine \"" + AWineSetting + u"\" (wine= in " + ASettingsFile +
                     u", or its default) cannot run the Windows launcher, a 32-bit program: its 32-bit part \"" +
                     ALoader + u"\" ";
  // AInstallCommand is ignored in this case, since installing Wine's 32-bit part would not help a
  // system that runs no 32-bit programs.
  if (ASystemRunsNone)
    return Start + u"does not run here (" + Reason + u"): this system runs no 32-bit programs. Nothing was started.";
  // The command last, where nothing sticks to it when it is copied.
  const Text Install = AInstallCommand.empty() ? Text(u"Install Wine's 32-bit part.")
                                               : u"Install it with: " + AInstallCommand;
  return Start + u"cannot run (" + Reason + u"). Nothing was started. " + Install;
}

Text ProjectOutsidePrefixMessage(const Text& AProjectDir, const Text& APrefix) {
  return u"The project folder \"" + AProjectDir + u"\" is on no drive of the Wine prefix \"" + APrefix +
         u"\". Nothing was started.";
}

// AWhy continues the sentence after the name, so it must begin with a verb and end in a full stop.
// With DeviceNameProblem for LPT1 it reads: the name "LPT1" on its path is the device LPT1 to
// Windows, and so on, then "Rename it."
Text ProjectNameNotForWindowsMessage(const Text& AProjectDir, const Text& AName, const Text& AWhy) {
  return u"The project folder \"" + AProjectDir + u"\" cannot be opened under Wine: the name \"" + AName +
         u"\" on its path " + AWhy + u" Rename it. Nothing was started.";
}

Text ForbiddenCharacterProblem(const Text& ACharacter) {
  return u"holds " + ACharacter + u", which Windows does not allow in names.";
}

// AName must not be empty, because its last character is read. A last character other than a dot
// is reported as a blank, so the caller has to have checked that it is one of the two. For "plan."
// with AMeant "plan" the text warns that Windows would open "plan" instead.
Text TrailingDotOrBlankProblem(const Text& AName, const Text& AMeant) {
  const Text Ending = AName.back() == u'.' ? u"a dot" : u"a blank";
  if (AMeant.empty()) return u"ends in " + Ending + u", which Windows drops from names, and nothing is left of it.";
  return u"ends in " + Ending + u", which Windows drops from names: it would open \"" + AMeant + u"\" instead.";
}

Text DeviceNameProblem(const Text& ADevice) {
  return u"is the device " + ADevice + u" to Windows, whatever its extension, not a folder.";
}

Text NotUtf8NameProblem(const Text& AByte) {
  return u"is not UTF-8 (the byte " + AByte +
         u"), and Wine reads every such byte as the same character: it could open another folder.";
}

Text WineEndedWithoutOutcomeMessage(const Text& AWineSetting, const Text& ASettingsFile, const Text& AProgram,
                                    int AExitCode, const Text& ALastWords) {
  return u"Wine \"" + AWineSetting + u"\" (wine= in " + ASettingsFile + u", or its default) ended with exit code " +
         IntToText(AExitCode) + u" before " + AProgram + u" reached an outcome. " +
         (ALastWords.empty() ? Text(u"Wine said nothing.") : u"Wine's last words: " + ALastWords);
}

}  // namespace Start_Kalventra

#include "launcher/LaunchMessages.h"

#include "core/Text.h"
#include "platform/IniFile.h"

namespace Start_Kalventra {

const Text OutOfMemoryMessage = u"Out of memory";

Text TooOldMessage() { return u"Project to old to open with Kalventra or Sondrave"; }

Text NotRecognizedMessage(int32_t AVersion) { return u"Version of project not recognized (" + IntToText(AVersion) + u")"; }

Text RunningSessionQuestion(const Text& ARunningExe) {
  return u"\"" + ARunningExe + u"\" already running. Close this session now?" + u"\r" + u"\r" + u"Warning: " + u"\r" +
         u"Closing this session can result in a corrupt project!";
}

Text StillRunningMessage(const std::vector<Text>& ANames) {
  Text Names;
  for (const Text& Name : ANames) Names += (Names.empty() ? u"\"" : u", \"") + Name + u"\"";
  return Names + u" could not be closed and still runs. Nothing was started.";
}

Text StartFailureMessage(const Text& AProgram, int32_t AVersion, const Text& ASettingsFile, int64_t ALineNumber,
                         const Text& AReason) {
  return u"Cannot start \"" + AProgram + u"\" for version " + IntToText(AVersion) + u" (" + ASettingsFile +
         u", line " + IntToText(ALineNumber) + u"): " + AReason;
}

Text LegacyWriteFailureMessage(const Text& AFile, const Text& AProblem) {
  const Text Failure = platform::UnableToWriteText(AFile);
  return AProblem.empty() ? Failure : Failure + u": " + AProblem;
}

Text UnrecordableFolderNameProblem() {
  return u"The project folder's name cannot be written in the system's ANSI code page, and it has no short form "
         u"that can.";
}

Text LineBreakInFolderNameProblem() {
  return u"The project folder's name holds a line break, which a line of SONDRAVE.INI cannot hold.";
}

}  // namespace Start_Kalventra

#include "platform/posix/Dialogs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/InstallLayout.h"
#include "platform/OwnProcess.h"
#include "platform/PathLookup.h"
#include "platform/posix/LineWrap.h"
#include "platform/posix/PosixSupport.h"

extern char** environ;

namespace platform::posix {

namespace {

bool IsQuestion(TMsgDlgButtons AButtons) { return (AButtons & mbYes) != 0; }

int Declined(TMsgDlgButtons AButtons) { return IsQuestion(AButtons) ? mrNo : mrOk; }

// A box's line breaks are carriage returns; a terminal wants line feeds.
std::string ForTerminal(const Text& ATitle, const Text& AMessage) {
  std::string Result = TextToUtf8(ATitle) + ": ";
  const std::string Message = TextToUtf8(AMessage);
  for (size_t I = 0; I < Message.size(); ++I) {
    if (Message[I] == '\r' && (I + 1 == Message.size() || Message[I + 1] != '\n'))
      Result += '\n';
    else
      Result += Message[I];
  }
  return Result + "\n";
}

void WriteStandardError(const std::string& AText) {
  std::fwrite(AText.data(), 1, AText.size(), stderr);
  std::fflush(stderr);
}

int AskOnTerminal(const Text& ATitle, const Text& AMessage, TMsgDlgButtons AButtons) {
  WriteStandardError(ForTerminal(ATitle, AMessage));
  if (!IsQuestion(AButtons)) return mrOk;
  WriteStandardError("[Y/n] ");
  std::string Answer;
  int C;
  while ((C = std::getchar()) != EOF && C != '\n') Answer += static_cast<char>(C);
  if (C == EOF && Answer.empty()) return mrNo;
  return (Answer.empty() || Answer == "y" || Answer == "Y" || Answer == "yes") ? mrYes : mrNo;
}

std::string FindInPath(const char* AName) {
  return posix::NativePath(FindProgramOnSearchPath(Utf8ToText(AName)));
}

// Runs the dialog program and waits; returns its exit code, or -1.
int RunAndWait(const std::vector<std::string>& AArgs) {
  std::vector<char*> Argv;
  for (const std::string& Arg : AArgs) Argv.push_back(const_cast<char*>(Arg.c_str()));
  Argv.push_back(nullptr);
  pid_t Child;
  if (::posix_spawn(&Child, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0) return -1;
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// xmessage, on any X display: each button ends it with its own code, so a
// display it cannot open (exit code 1) is told apart from an answer.
constexpr int XMessageYes = 101;
constexpr int XMessageNo = 102;
constexpr int XMessageOk = 103;
// xmessage breaks no line, and its window grows only so wide: the rest of a
// long line is cut off.
constexpr size_t XMessageColumns = 60;

int AskWithXMessage(const std::string& AProgram, const std::string& ATitle, const std::string& AMessage,
                    TMsgDlgButtons AButtons) {
  const bool Question = IsQuestion(AButtons);
  const std::string Buttons = Question ? "Yes:" + std::to_string(XMessageYes) + ",No:" + std::to_string(XMessageNo)
                                       : "OK:" + std::to_string(XMessageOk);
  // xmessage takes the text as its last arguments: a text that starts with
  // "-" would be read as an option, so a blank goes before it.
  const std::string Lines = WrappedForBox(AMessage, XMessageColumns);
  const std::string Text = !Lines.empty() && Lines.front() == '-' ? " " + Lines : Lines;
  const int Code = RunAndWait({AProgram, "-center", "-title", ATitle, "-buttons", Buttons, "-default",
                               Question ? "Yes" : "OK", Text});
  switch (Code) {
    case XMessageYes: return mrYes;
    case XMessageNo: return mrNo;
    case XMessageOk: return mrOk;
    default: return mrNone;
  }
}

// The product's icon, where an install laid it out with the program;
// empty elsewhere.
constexpr const char* IconName = "kalventra-launcher";

std::string IconFile() {
  return NativePath(SharedDataFile(ExecutablePath(), u"icons/hicolor/scalable/apps/" + Utf8ToText(IconName) + u".svg"));
}

// Returns the result, or mrNone when no dialog program could be used.
int AskOnDisplay(const Text& ATitle, const Text& AMessage, TMsgDlgType AKind, TMsgDlgButtons AButtons) {
  const std::string Title = TextToUtf8(ATitle);
  std::string Message = TextToUtf8(AMessage);
  for (char& C : Message)
    if (C == '\r') C = '\n';
  const std::string Icon = IconFile();
  int Code = -1;
  if (const std::string Zenity = FindInPath("zenity"); !Zenity.empty()) {
    const char* Form = IsQuestion(AButtons) ? "--question" : AKind == TMsgDlgType::Error ? "--error" : "--info";
    std::vector<std::string> Args = {Zenity, Form, "--no-markup", "--title=" + Title, "--text=" + Message};
    if (!Icon.empty()) Args.push_back("--window-icon=" + Icon);
    Code = RunAndWait(Args);
  } else if (const std::string KDialog = FindInPath("kdialog"); !KDialog.empty()) {
    const char* Form = IsQuestion(AButtons) ? "--yesno" : AKind == TMsgDlgType::Error ? "--error" : "--msgbox";
    std::vector<std::string> Args = {KDialog, "--title", Title};
    // By its name in the icon theme the install put it in.
    if (!Icon.empty()) Args.insert(Args.end(), {"--icon", IconName});
    Args.insert(Args.end(), {Form, Message});
    Code = RunAndWait(Args);
  } else if (const std::string XMessage = FindInPath("xmessage"); !XMessage.empty()) {
    return AskWithXMessage(XMessage, Title, Message, AButtons);
  }
  if (Code < 0) return mrNone;
  if (!IsQuestion(AButtons)) return mrOk;
  return Code == 0 ? mrYes : mrNo;
}

}  // namespace

int ShowMessage(const Text& ATitle, const Text& AMessage, TMsgDlgType AKind, TMsgDlgButtons AButtons) {
  if (::isatty(STDIN_FILENO)) return AskOnTerminal(ATitle, AMessage, AButtons);
  const char* Display = std::getenv("DISPLAY");
  const char* Wayland = std::getenv("WAYLAND_DISPLAY");
  if ((Display != nullptr && *Display != '\0') || (Wayland != nullptr && *Wayland != '\0')) {
    const int Result = AskOnDisplay(ATitle, AMessage, AKind, AButtons);
    if (Result != mrNone) {
      // The terminal-less user still finds the text in a log of stderr.
      WriteStandardError(ForTerminal(ATitle, AMessage));
      return Result;
    }
  }
  WriteStandardError(ForTerminal(ATitle, AMessage));
  return Declined(AButtons);
}

}  // namespace platform::posix

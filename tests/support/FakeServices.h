#pragma once
// Services that record what the code under test asked for and answer
// dialogs with a set result; nothing is shown, started or waited for.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace testing_support {

class TFakeServices final : public platform::TSystemServices {
 public:
  struct TDialog {
    Text Message;
    platform::TMsgDlgType Kind;
    platform::TMsgDlgButtons Buttons;
    int32_t HelpContext, X, Y;
    Text HelpFile;
  };

  int MessageDialog(const Text& AMessage, platform::TMsgDlgType AKind, platform::TMsgDlgButtons AButtons,
                    int32_t AHelpContext, int32_t AX, int32_t AY, const Text& AHelpFile) override {
    // Recorded before the callback runs, so WhileDialogShows already finds this dialog in Dialogs
    // and Steps; the answer is read afterwards, so the callback may still change it.
    Dialogs.push_back({AMessage, AKind, AButtons, AHelpContext, AX, AY, AHelpFile});
    Steps.push_back("dialog");
    if (WhileDialogShows) WhileDialogShows();
    return DialogAnswer;
  }
  void SetBusyCursor() override { ++BusyCursorCalls; }
  platform::TStartResult CheckProgram(const Text&) override { return CheckResult; }
  platform::TStartResult StartProgram(const platform::TProgramStart& AStart) override {
    // Noted even when StartResult reports a failure; no entry is added to Processes.
    Steps.push_back("start");
    Started.push_back(AStart);
    return StartResult;
  }
  // With HoldsPrograms, a held program is a process of the fake system
  // (HeldProcessId) until it is abandoned; without, nothing is created, as
  // on Linux.
  platform::TStartResult HoldProgram(const platform::TProgramStart& AStart, platform::THeldProgram& AHeld) override {
    Steps.push_back("hold");
    // Clears the caller's value first, so it stays empty when nothing is held.
    AHeld = platform::THeldProgram{};
    if (!HoldsPrograms || !HoldResult.Started) return HoldResult;
    Processes.push_back({HeldProcessId, AStart.Executable});
    HeldStarts.push_back(AStart);
    AHeld = {HeldProcessId, HeldProcessId, 0, HeldProcessId};
    return HoldResult;
  }
  platform::TStartResult ReleaseProgram(const platform::THeldProgram& AHeld) override {
    Steps.push_back("release " + std::to_string(AHeld.ProcessId));
    // Takes the latest held start whatever AHeld names, so a successful hold must have come
    // before: HeldStarts may not be empty here.
    Started.push_back(HeldStarts.back());
    // After a successful release the process stays in Processes as a running program; a failed one
    // takes it away.
    if (!ReleaseResult.Started) Remove(AHeld.ProcessId);
    return ReleaseResult;
  }
  void AbandonProgram(const platform::THeldProgram& AHeld) override {
    Steps.push_back("abandon " + std::to_string(AHeld.ProcessId));
    Remove(AHeld.ProcessId);
  }
  platform::TRunResult RunToEnd(const platform::TProgramRun& ARun) override {
    Runs.push_back(ARun);
    return RunResult;
  }
  void ReportApplicationError(const Text& AKind, const Text& AMessage) override {
    Errors.push_back(AKind + u": " + AMessage);
  }
  void Sleep(uint32_t AMilliseconds) override { Sleeps.push_back(AMilliseconds); }

  uint32_t ReadWindowsFolder(char16_t* ABuffer, uint32_t ASize) override {
    // The result follows GetWindowsDirectoryW: the length without the terminator, or the size
    // needed with it. For C:\Windows, 10 characters, a size of 10 gives 11 and leaves the buffer
    // alone, while a size of 11 gives 10.
    if (WindowsFolder.size() >= ASize) return static_cast<uint32_t>(WindowsFolder.size() + 1);
    WindowsFolder.copy(ABuffer, WindowsFolder.size());
    ABuffer[WindowsFolder.size()] = u'\0';
    return static_cast<uint32_t>(WindowsFolder.size());
  }
  bool ReadLoginName(char16_t* ABuffer, uint32_t ASize) override { return Fill(UserName, ABuffer, ASize); }
  bool ReadComputerName(char16_t* ABuffer, uint32_t ASize) override { return Fill(ComputerName, ABuffer, ASize); }

  // A process of the fake system.
  struct TProcess {
    uint32_t Id;
    Text Executable;
    bool Openable = true;       // false: cannot be opened at all
    bool NameReadable = true;   // false: listed as "[System]"
    bool EndsOnClose = true;    // false: ignores close requests
    bool Killable = true;
    uint32_t ModuleCount = 0;
    // Its visible top-level windows, seen where the fake shows windows.
    std::vector<uintptr_t> Windows = {};
    // Answers a close request with a box of its own (this window; 0: none),
    // which its user answers after that many waits; then it ends when
    // EndsOnAnswer (after EndWaitsAfterAnswer more waits), else runs on.
    uintptr_t AsksWith = 0;
    uint32_t AnswerWaits = 1;
    bool EndsOnAnswer = false;
    uint32_t EndWaitsAfterAnswer = 0;
    // Waits left until the box is answered, then until it ends.
    uint32_t AskingLeft = 0;
    bool Answered = false;
    uint32_t EndingLeft = 0;
  };

  bool EnumProcesses(uint32_t* AIds, uint32_t ASizeBytes, uint32_t& ABytesReturned) override {
    const size_t Fit = std::min<size_t>(Processes.size(), ASizeBytes / 4);
    for (size_t I = 0; I < Fit; ++I) AIds[I] = Processes[I].Id;
    ABytesReturned = static_cast<uint32_t>(Fit * 4);
    return EnumerationWorks;
  }
  platform::TProcessHandle OpenProcess(platform::TProcessAccess, uint32_t AProcessId, const Text&) override {
    const TProcess* Process = Find(AProcessId);
    if (Process == nullptr || !Process->Openable) return 0;
    ++OpenHandles;
    return AProcessId;
  }
  void CloseProcess(platform::TProcessHandle) override { --OpenHandles; }
  bool EnumProcessModules(platform::TProcessHandle AProcess, uintptr_t* AModules, uint32_t ASizeBytes,
                          uint32_t& ABytesNeeded) override {
    const TProcess* Process = Find(static_cast<uint32_t>(AProcess));
    if (Process == nullptr) return false;
    for (uint32_t I = 0; I < Process->ModuleCount && (I + 1) * sizeof(uintptr_t) <= ASizeBytes; ++I)
      AModules[I] = 0x10000 * (I + 1);
    ABytesNeeded = static_cast<uint32_t>(Process->ModuleCount * sizeof(uintptr_t));
    return true;
  }
  bool ReadModuleFileName(platform::TProcessHandle AProcess, uintptr_t AModule, char16_t* ABuffer,
                          uint32_t ASize) override {
    const TProcess* Process = Find(static_cast<uint32_t>(AProcess));
    if (Process == nullptr || !Process->NameReadable) return false;
    return Fill(AModule == 0 ? Process->Executable : Process->Executable + u"#" + IntToText(AModule), ABuffer, ASize);
  }
  void RequestClose(platform::TProcessHandle, uint32_t AProcessId) override {
    CloseRequests.push_back(AProcessId);
    Steps.push_back("close " + std::to_string(AProcessId));
    TProcess* Process = Find(AProcessId);
    if (Process != nullptr && Process->AsksWith != 0 && Process->AskingLeft == 0) {
      Process->Windows.push_back(Process->AsksWith);
      Process->AskingLeft = Process->AnswerWaits;
      Process->Answered = false;
    } else if (Process != nullptr && Process->EndsOnClose) {
      Remove(AProcessId);
    }
  }
  platform::TWaitResult WaitForProcess(platform::TProcessHandle AProcess, uint32_t AMilliseconds) override {
    Waits.push_back(AMilliseconds);
    const auto Id = static_cast<uint32_t>(AProcess);
    if (TProcess* Process = Find(Id); Process != nullptr && Process->AskingLeft > 0 && --Process->AskingLeft == 0) {
      // The user answers the box.
      Process->Windows.erase(std::remove(Process->Windows.begin(), Process->Windows.end(), Process->AsksWith),
                             Process->Windows.end());
      Process->Answered = true;
      Process->EndingLeft = Process->EndWaitsAfterAnswer;
      if (Process->EndsOnAnswer && Process->EndingLeft == 0) Remove(Id);
    } else if (Process != nullptr && Process->Answered && Process->EndsOnAnswer && Process->EndingLeft > 0 &&
               --Process->EndingLeft == 0) {
      Remove(Id);
    }
    return Find(Id) == nullptr ? platform::TWaitResult::Ended : platform::TWaitResult::TimedOut;
  }
  std::optional<std::vector<uintptr_t>> VisibleWindows(uint32_t AProcessId) override {
    if (!ShowsWindows) return std::nullopt;
    const TProcess* Process = Find(AProcessId);
    return Process != nullptr ? Process->Windows : std::vector<uintptr_t>();
  }
  bool KillProcess(platform::TProcessHandle AProcess, uint32_t AExitCode) override {
    const auto Id = static_cast<uint32_t>(AProcess);
    Kills.push_back(Id);
    const TProcess* Process = Find(Id);
    if (Process == nullptr || !Process->Killable || AExitCode != 0) return false;
    Remove(Id);
    return true;
  }

  std::vector<TProcess> Processes;
  bool EnumerationWorks = true;
  // Whether programs' windows can be seen, as on Windows.
  bool ShowsWindows = false;
  // Successful opens less closes: 0 again once every handle has been closed.
  int OpenHandles = 0;
  std::vector<uint32_t> CloseRequests;
  std::vector<uint32_t> Kills;
  std::vector<uint32_t> Waits;

  int DialogAnswer = platform::mrOk;
  // Runs while a dialog is open, as the user would look at the system then.
  std::function<void()> WhileDialogShows;
  Text WindowsFolder = u"C:\\Windows";
  Text UserName = u"user";
  Text ComputerName = u"computer";
  std::vector<TDialog> Dialogs;
  int BusyCursorCalls = 0;
  // The programs asked to run: started at once, or held and released.
  std::vector<platform::TProgramStart> Started;
  platform::TStartResult StartResult{true, Text()};
  bool HoldsPrograms = true;
  // Should differ from the ids a test lists itself, because Find takes the first match and Remove
  // erases all of them.
  uint32_t HeldProcessId = 4242;
  std::vector<platform::TProgramStart> HeldStarts;
  platform::TStartResult HoldResult{true, Text()};
  platform::TStartResult ReleaseResult{true, Text()};
  // Dialogs, close requests and the halves of starts, in the order they came.
  std::vector<std::string> Steps;
  platform::TStartResult CheckResult{true, Text()};
  std::vector<platform::TProgramRun> Runs;
  platform::TRunResult RunResult{true, Text(), 0, std::string(), std::string()};
  std::vector<Text> Errors;
  std::vector<uint32_t> Sleeps;

 private:
  const TProcess* Find(uint32_t AId) const {
    for (const TProcess& Process : Processes)
      if (Process.Id == AId) return &Process;
    return nullptr;
  }
  TProcess* Find(uint32_t AId) {
    for (TProcess& Process : Processes)
      if (Process.Id == AId) return &Process;
    return nullptr;
  }
  void Remove(uint32_t AId) {
    Processes.erase(std::remove_if(Processes.begin(), Processes.end(), [&](const TProcess& P) { return P.Id == AId; }),
                    Processes.end());
  }
  static bool Fill(const Text& AValue, char16_t* ABuffer, uint32_t ASize) {
    if (AValue.size() >= ASize) return false;
    AValue.copy(ABuffer, AValue.size());
    ABuffer[AValue.size()] = u'\0';
    return true;
  }
};

}  // namespace testing_support

#pragma once
// The tie to a caller (CallerWatch.h) as one rule over everything this
// process does through the platform: it watches for the caller's end before
// every wait that may last (a box, the launch lock, a process's end, a
// program run to its end, a sleep), and checks that the caller is still
// there before every lasting effect (writing a setting, letting a held
// program run, starting a program, asking one to close, killing one). So a
// caller killed while this process asks leaves no box behind, and nothing
// is written, started or closed for a caller that is gone.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/CallerWatch.h"
#include "platform/FileServices.h"
#include "platform/LaunchLock.h"
#include "platform/Services.h"

namespace platform {

// What the tie does before a service.
enum class TTieRule {
  // Neither a wait nor a lasting effect: reading, listing, and what undoes
  // or tidies this process's own doings.
  Untied,
  // A wait that may last: the caller's end is watched from here on.
  WatchWhileWaiting,
  // A lasting effect: done only while the caller is still there.
  CheckBeforeEffect,
};

// Each service under its rule, then forwarded. Every service is declared
// here with its rule in CallerTie.cpp: a service added to TSystemServices
// leaves this class abstract until it is given one.
class TCallerTiedServices final : public TSystemServices {
 public:
  TCallerTiedServices(TSystemServices& ATarget, TCallerWatch& AWatch) : FTarget(ATarget), FWatch(AWatch) {}

  int MessageDialog(const Text& AMessage, TMsgDlgType AKind, TMsgDlgButtons AButtons, int32_t AHelpContext,
                    int32_t AX, int32_t AY, const Text& AHelpFile) override;
  void SetBusyCursor() override;
  TStartResult CheckProgram(const Text& AProgram) override;
  TStartResult StartProgram(const TProgramStart& AStart) override;
  TStartResult HoldProgram(const TProgramStart& AStart, THeldProgram& AHeld) override;
  TStartResult ReleaseProgram(const THeldProgram& AHeld) override;
  void AbandonProgram(const THeldProgram& AHeld) override;
  TRunResult RunToEnd(const TProgramRun& ARun) override;
  void ReportApplicationError(const Text& AKind, const Text& AMessage) override;
  void Sleep(uint32_t AMilliseconds) override;
  uint32_t ReadWindowsFolder(char16_t* ABuffer, uint32_t ASize) override;
  bool ReadLoginName(char16_t* ABuffer, uint32_t ASize) override;
  bool ReadComputerName(char16_t* ABuffer, uint32_t ASize) override;
  bool EnumProcesses(uint32_t* AIds, uint32_t ASizeBytes, uint32_t& ABytesReturned) override;
  TProcessHandle OpenProcess(TProcessAccess AAccess, uint32_t AProcessId,
                             const Text& AExpectedExecutable) override;
  void CloseProcess(TProcessHandle AProcess) override;
  bool EnumProcessModules(TProcessHandle AProcess, uintptr_t* AModules, uint32_t ASizeBytes,
                          uint32_t& ABytesNeeded) override;
  bool ReadModuleFileName(TProcessHandle AProcess, uintptr_t AModule, char16_t* ABuffer, uint32_t ASize) override;
  void RequestClose(TProcessHandle AProcess, uint32_t AProcessId) override;
  TWaitResult WaitForProcess(TProcessHandle AProcess, uint32_t AMilliseconds) override;
  std::optional<std::vector<uintptr_t>> VisibleWindows(uint32_t AProcessId) override;
  bool KillProcess(TProcessHandle AProcess, uint32_t AExitCode) override;

 private:
  TSystemServices& Before(TTieRule ARule);
  TSystemServices& FTarget;
  TCallerWatch& FWatch;
};

// The same for the file services. LoadFromFile stays made of this class's
// own OpenFileForReading.
class TCallerTiedFileServices final : public TFileServices {
 public:
  TCallerTiedFileServices(TFileServices& ATarget, TCallerWatch& AWatch) : FTarget(ATarget), FWatch(AWatch) {}

  bool FileExists(const Text& APath) override;
  std::unique_ptr<TStream> OpenFileForReading(const Text& APath) override;
  bool WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                     TProfileWrite& AWrite) override;
  bool PutIniFileBack(const Text& AFileName, const TProfileWrite& AWrite, Text& AReason) override;
  bool RemoveFile(const Text& APath) override;
  bool CreateNewFile(const Text& APath) override;
  bool MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo) override;
  bool RemoveDir(const Text& APath) override;
  bool RemoveLink(const Text& APath) override;

 private:
  TFileServices& Before(TTieRule ARule);
  TFileServices& FTarget;
  TCallerWatch& FWatch;
};

// While it lives, this process is tied to its caller through AWatch: the
// services and file services in force when it was made go through the
// rule above, and the launch lock's wait is watched too.
class TCallerTie {
 public:
  explicit TCallerTie(TCallerWatch& AWatch);
  TCallerTie(const TCallerTie&) = delete;
  TCallerTie& operator=(const TCallerTie&) = delete;

 private:
  TCallerTiedServices FServices;
  TCallerTiedFileServices FFileServices;
  TScopedServices FServicesInForce;
  TScopedFileServices FFileServicesInForce;
  TScopedLaunchLockWait FLockWait;
};

}  // namespace platform

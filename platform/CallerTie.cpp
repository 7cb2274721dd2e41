#include "platform/CallerTie.h"

namespace platform {

namespace {

void Apply(TCallerWatch& AWatch, TTieRule ARule) {
  switch (ARule) {
    case TTieRule::Untied:
      break;
    case TTieRule::WatchWhileWaiting:
      AWatch.Watch();
      break;
    case TTieRule::CheckBeforeEffect:
      AWatch.Check();
      break;
  }
}

constexpr TTieRule Untied = TTieRule::Untied;
constexpr TTieRule Waits = TTieRule::WatchWhileWaiting;
constexpr TTieRule Effect = TTieRule::CheckBeforeEffect;

}  // namespace

TSystemServices& TCallerTiedServices::Before(TTieRule ARule) {
  Apply(FWatch, ARule);
  return FTarget;
}

int TCallerTiedServices::MessageDialog(const Text& AMessage, TMsgDlgType AKind, TMsgDlgButtons AButtons,
                                       int32_t AHelpContext, int32_t AX, int32_t AY, const Text& AHelpFile) {
  return Before(Waits).MessageDialog(AMessage, AKind, AButtons, AHelpContext, AX, AY, AHelpFile);
}

void TCallerTiedServices::SetBusyCursor() { Before(Untied).SetBusyCursor(); }

TStartResult TCallerTiedServices::CheckProgram(const Text& AProgram) { return Before(Untied).CheckProgram(AProgram); }

TStartResult TCallerTiedServices::StartProgram(const TProgramStart& AStart) {
  return Before(Effect).StartProgram(AStart);
}

// A held program runs only once released, and goes with this process.
TStartResult TCallerTiedServices::HoldProgram(const TProgramStart& AStart, THeldProgram& AHeld) {
  return Before(Untied).HoldProgram(AStart, AHeld);
}

TStartResult TCallerTiedServices::ReleaseProgram(const THeldProgram& AHeld) {
  return Before(Effect).ReleaseProgram(AHeld);
}

// Never cut short: where no job holds the program, ending here instead
// would leave it held for good. Its wait is bounded and short.
void TCallerTiedServices::AbandonProgram(const THeldProgram& AHeld) { Before(Untied).AbandonProgram(AHeld); }

TRunResult TCallerTiedServices::RunToEnd(const TProgramRun& ARun) { return Before(Waits).RunToEnd(ARun); }

void TCallerTiedServices::ReportApplicationError(const Text& AKind, const Text& AMessage) {
  Before(Waits).ReportApplicationError(AKind, AMessage);
}

void TCallerTiedServices::Sleep(uint32_t AMilliseconds) { Before(Waits).Sleep(AMilliseconds); }

uint32_t TCallerTiedServices::ReadWindowsFolder(char16_t* ABuffer, uint32_t ASize) {
  return Before(Untied).ReadWindowsFolder(ABuffer, ASize);
}

bool TCallerTiedServices::ReadLoginName(char16_t* ABuffer, uint32_t ASize) {
  return Before(Untied).ReadLoginName(ABuffer, ASize);
}

bool TCallerTiedServices::ReadComputerName(char16_t* ABuffer, uint32_t ASize) {
  return Before(Untied).ReadComputerName(ABuffer, ASize);
}

bool TCallerTiedServices::EnumProcesses(uint32_t* AIds, uint32_t ASizeBytes, uint32_t& ABytesReturned) {
  return Before(Untied).EnumProcesses(AIds, ASizeBytes, ABytesReturned);
}

TProcessHandle TCallerTiedServices::OpenProcess(TProcessAccess AAccess, uint32_t AProcessId,
                                                const Text& AExpectedExecutable) {
  return Before(Untied).OpenProcess(AAccess, AProcessId, AExpectedExecutable);
}

void TCallerTiedServices::CloseProcess(TProcessHandle AProcess) { Before(Untied).CloseProcess(AProcess); }

bool TCallerTiedServices::EnumProcessModules(TProcessHandle AProcess, uintptr_t* AModules, uint32_t ASizeBytes,
                                             uint32_t& ABytesNeeded) {
  return Before(Untied).EnumProcessModules(AProcess, AModules, ASizeBytes, ABytesNeeded);
}

bool TCallerTiedServices::ReadModuleFileName(TProcessHandle AProcess, uintptr_t AModule, char16_t* ABuffer,
                                             uint32_t ASize) {
  return Before(Untied).ReadModuleFileName(AProcess, AModule, ABuffer, ASize);
}

void TCallerTiedServices::RequestClose(TProcessHandle AProcess, uint32_t AProcessId) {
  Before(Effect).RequestClose(AProcess, AProcessId);
}

TWaitResult TCallerTiedServices::WaitForProcess(TProcessHandle AProcess, uint32_t AMilliseconds) {
  return Before(Waits).WaitForProcess(AProcess, AMilliseconds);
}

std::optional<std::vector<uintptr_t>> TCallerTiedServices::VisibleWindows(uint32_t AProcessId) {
  return Before(Untied).VisibleWindows(AProcessId);
}

bool TCallerTiedServices::KillProcess(TProcessHandle AProcess, uint32_t AExitCode) {
  return Before(Effect).KillProcess(AProcess, AExitCode);
}

TFileServices& TCallerTiedFileServices::Before(TTieRule ARule) {
  Apply(FWatch, ARule);
  return FTarget;
}

bool TCallerTiedFileServices::FileExists(const Text& APath) { return Before(Untied).FileExists(APath); }

std::unique_ptr<TStream> TCallerTiedFileServices::OpenFileForReading(const Text& APath) {
  return Before(Untied).OpenFileForReading(APath);
}

bool TCallerTiedFileServices::WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey,
                                            const Text& AValue, TProfileWrite& AWrite) {
  return Before(Effect).WriteIniValue(AFileName, ASection, AKey, AValue, AWrite);
}

// Puts back what a write of this process changed, when its start failed:
// never cut short.
bool TCallerTiedFileServices::PutIniFileBack(const Text& AFileName, const TProfileWrite& AWrite, Text& AReason) {
  return Before(Untied).PutIniFileBack(AFileName, AWrite, AReason);
}

// The launch makes and removes files only to tidy its own temporary folder.
bool TCallerTiedFileServices::RemoveFile(const Text& APath) { return Before(Untied).RemoveFile(APath); }

bool TCallerTiedFileServices::CreateNewFile(const Text& APath) { return Before(Untied).CreateNewFile(APath); }

bool TCallerTiedFileServices::MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo) {
  return Before(Untied).MoveNewFileIntoPlace(AFrom, ATo);
}

bool TCallerTiedFileServices::RemoveDir(const Text& APath) { return Before(Untied).RemoveDir(APath); }

bool TCallerTiedFileServices::RemoveLink(const Text& APath) { return Before(Untied).RemoveLink(APath); }

TCallerTie::TCallerTie(TCallerWatch& AWatch)
    : FServices(Services(), AWatch),
      FFileServices(FileServices(), AWatch),
      FServicesInForce(FServices),
      FFileServicesInForce(FFileServices),
      FLockWait([&AWatch] { Apply(AWatch, Waits); }) {}

}  // namespace platform

#include "platform/ProgramFormat.h"

#include <cstdint>
#include <vector>

#include "platform/win32/WindowsSupport.h"

namespace platform {

const bool RunsWindowsPrograms = true;

namespace {

// The trial program ends at once; the wait is only a bound.
constexpr DWORD TrialRunMilliseconds = 60000;

bool ReadAt(HANDLE AFile, uint32_t AOffset, void* ABuffer, DWORD ASize) {
  LARGE_INTEGER Position;
  Position.QuadPart = AOffset;
  DWORD Got = 0;
  return ::SetFilePointerEx(AFile, Position, nullptr, FILE_BEGIN) && ::ReadFile(AFile, ABuffer, ASize, &Got, nullptr) &&
         Got == ASize;
}

// The machines this system runs programs for.
bool RunsMachine(WORD AMachine) {
  SYSTEM_INFO System;
  ::GetNativeSystemInfo(&System);
  switch (System.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      return AMachine == IMAGE_FILE_MACHINE_AMD64 || AMachine == IMAGE_FILE_MACHINE_I386;
    case PROCESSOR_ARCHITECTURE_INTEL:
      return AMachine == IMAGE_FILE_MACHINE_I386;
    default:
      // Other processors run more than their own: leave it to the start.
      return true;
  }
}

bool UnderWine() {
  const HMODULE Ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return Ntdll != nullptr && ::GetProcAddress(Ntdll, "wine_get_version") != nullptr;
}

// A 64-bit process: one that starts a 32-bit program through the system's
// 32-bit part rather than as one of its own kind.
bool RunsAs64Bit() {
  SYSTEM_INFO Own;
  ::GetSystemInfo(&Own);
  return Own.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

// Wine's own 32-bit command interpreter, run on trial to end with a code
// of its choosing: a program that dies before its first instruction ends
// with 0, so only that code shows it ran. False with the reason otherwise;
// a run that takes too long is ended and counts as run.
constexpr DWORD TrialExitCode = 7;

bool TrialRun(const Text& AInterpreter, Text& AProblem) {
  const Text CommandLine = u"\"" + AInterpreter + u"\" /c exit " + IntToText(TrialExitCode);
  std::vector<wchar_t> Line(CommandLine.begin(), CommandLine.end());
  Line.push_back(L'\0');
  STARTUPINFOW StartupInfo{};
  StartupInfo.cb = sizeof(StartupInfo);
  PROCESS_INFORMATION Info{};
  if (!::CreateProcessW(win32::Wide(AInterpreter), Line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &StartupInfo, &Info)) {
    AProblem = win32::SysErrorMessage(::GetLastError(), AInterpreter);
    return false;
  }
  const win32::TScopedHandle Process(Info.hProcess);
  const win32::TScopedHandle Thread(Info.hThread);
  if (::WaitForSingleObject(Process.Get(), TrialRunMilliseconds) != WAIT_OBJECT_0) {
    ::TerminateProcess(Process.Get(), 1);
    return true;
  }
  DWORD ExitCode = 0;
  if (::GetExitCodeProcess(Process.Get(), &ExitCode) && ExitCode == TrialExitCode) return true;
  AProblem = u"it ended before it ran";
  return false;
}

// A 64-bit process under Wine starts 32-bit programs through Wine's 32-bit
// part, which a system may lack (not installed, or a kernel that runs no
// 32-bit programs). Wine then creates the program, which dies before its
// first instruction, or fails the start with words that do not say why.
// The trial run tells; the answer holds for the life of the process. Empty
// when it ran, else the reason.
const Text& Wine32Problem() {
  static const Text Problem = [] {
    wchar_t Folder[MAX_PATH] = {};
    const UINT Length = ::GetSystemWow64DirectoryW(Folder, MAX_PATH);
    const bool HasFolder = Length != 0 && Length < MAX_PATH;
    const Text Trial = HasFolder ? Text(reinterpret_cast<const char16_t*>(Folder), Length) + u"\\cmd.exe"
                                 : Text(u"cmd.exe");
    Text Failure = HasFolder ? Text() : win32::SysErrorMessage(::GetLastError());
    if (HasFolder && TrialRun(Trial, Failure)) return Text();
    if (!Failure.empty() && Failure.back() == u'.') Failure.pop_back();
    return u"Wine here runs no 32-bit programs: its own \"" + Trial + u"\" does not run (" + Failure +
           u"). Install Wine's 32-bit part (on Debian the package wine32) on a system that runs 32-bit programs, "
           u"or use a 64-bit build of the program.";
  }();
  return Problem;
}

}  // namespace

bool ProgramWouldStart(const Text& APath, Text& AReason) {
  const win32::TScopedHandle File(::CreateFileW(win32::Wide(APath), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.IsValid()) {
    AReason = win32::SysErrorMessage(::GetLastError(), APath);
    return false;
  }
  // An image: "MZ", at 0x3C the offset of "PE\0\0", then the machine.
  char Mz[2] = {};
  uint32_t PeOffset = 0;
  char Pe[4] = {};
  WORD Machine = 0;
  if (!ReadAt(File.Get(), 0, Mz, 2) || Mz[0] != 'M' || Mz[1] != 'Z' || !ReadAt(File.Get(), 0x3C, &PeOffset, 4) ||
      !ReadAt(File.Get(), PeOffset, Pe, 4) || Pe[0] != 'P' || Pe[1] != 'E' || Pe[2] != 0 || Pe[3] != 0 ||
      !ReadAt(File.Get(), PeOffset + 4, &Machine, 2)) {
    AReason = win32::SysErrorMessage(ERROR_BAD_EXE_FORMAT, APath);
    return false;
  }
  if (!RunsMachine(Machine)) {
    AReason = win32::SysErrorMessage(ERROR_EXE_MACHINE_TYPE_MISMATCH, APath);
    return false;
  }
  if (Machine == IMAGE_FILE_MACHINE_I386 && RunsAs64Bit() && UnderWine() && !Wine32Problem().empty()) {
    AReason = Wine32Problem();
    return false;
  }
  return true;
}

}  // namespace platform

// Stands in for a suite program: records its raw command line, current
// folder and the show state it was started with. With KAL_SUITE_STAYS set in
// its environment it records its process id too and then stays running, as
// a real suite program would, until it is ended. A windowed program, as a
// real suite program is: under Wine a console program gets a console window
// of its own, which takes the focus from the launcher's boxes.
#include <string>

#include "platform/win32/WindowsSupport.h"
#include "tests/suite/SuiteRecord.h"

namespace {
std::string Utf8(const wchar_t* AText) {
  return TextToUtf8(platform::win32::FromWide(AText));
}
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  STARTUPINFOW StartupInfo{};
  StartupInfo.cb = sizeof(StartupInfo);
  ::GetStartupInfoW(&StartupInfo);
  wchar_t Folder[MAX_PATH * 4] = {};
  ::GetCurrentDirectoryW(static_cast<DWORD>(std::size(Folder)), Folder);
  wchar_t Self[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, Self, static_cast<DWORD>(std::size(Self)));

  std::string Record = "commandline=" + Utf8(::GetCommandLineW()) + "\n";
  Record += "cwd=" + Utf8(Folder) + "\n";
  Record += "flags=" + std::to_string(StartupInfo.dwFlags) + "\n";
  Record += "show=" + std::to_string(StartupInfo.wShowWindow) + "\n";
  const bool Stays = ::GetEnvironmentVariableW(L"KAL_SUITE_STAYS", nullptr, 0) != 0;
  if (Stays) Record += "pid=" + std::to_string(::GetCurrentProcessId()) + "\n";
  suite_record::Publish(Utf8(Self), Record);
  // Staying, it waits for input as a windowed program does in its message
  // loop, which is what the launcher watching its start waits for.
  MSG Message;
  if (Stays)
    while (::GetMessageW(&Message, nullptr, 0, 0) > 0) {
    }
  return 0;
}

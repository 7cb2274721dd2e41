// Stands in for a suite program: records its raw command line, current
// folder and the show state it was started with.
#include <string>

#include "platform/win32/WindowsSupport.h"
#include "tests/suite/SuiteRecord.h"

namespace {
std::string Utf8(const wchar_t* AText) {
  return TextToUtf8(platform::win32::FromWide(AText));
}
}  // namespace

int main() {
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
  suite_record::Publish(Utf8(Self), Record);
  return 0;
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ProgramFormat.h"
#include "platform/win32/WindowsSupport.h"
#include "platform/Services.h"
#include "tests/support/TestFiles.h"

namespace {

bool Runs64BitUnderWine() {
  SYSTEM_INFO Own;
  ::GetSystemInfo(&Own);
  const HMODULE Ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return Own.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 && Ntdll != nullptr &&
         ::GetProcAddress(Ntdll, "wine_get_version") != nullptr;
}

}  // namespace

// A 64-bit program under Wine starts 32-bit ones through Wine's 32-bit part,
// which a system may lack. What is foreseen of a 32-bit program of Wine's
// own must be what its start does. KAL_WINE32_HIDDEN=1 says the run hides
// Wine's 32-bit part on purpose.
TEST(Win32ProgramFormat, ForeseesWhetherWineStartsA32BitProgram) {
  if (!Runs64BitUnderWine()) GTEST_SKIP() << "only a 64-bit program under Wine starts 32-bit ones through Wine";
  wchar_t Folder[MAX_PATH] = {};
  const UINT Length = ::GetSystemWow64DirectoryW(Folder, MAX_PATH);
  ASSERT_TRUE(Length > 0 && Length < MAX_PATH);
  const std::filesystem::path Program = std::filesystem::path(std::wstring(Folder, Length)) / L"hostname.exe";
  ASSERT_TRUE(std::filesystem::exists(Program));

  Text Reason;
  const bool Foreseen = platform::ProgramWouldStart(testing_support::ToText(Program), Reason);
  platform::TProgramRun Run;
  Run.Executable = testing_support::ToText(Program);
  const platform::TRunResult Result = platform::Services().RunToEnd(Run);
  // It prints this computer's name.
  const bool Ran = Result.Started && Result.ExitCode == 0 && !Result.Output.empty();
  EXPECT_EQ(Foreseen, Ran) << TextToUtf8(Reason) << " / exit code " << Result.ExitCode;
  const char* const Hidden = std::getenv("KAL_WINE32_HIDDEN");
  if (Hidden != nullptr && std::string(Hidden) == "1") {
    EXPECT_FALSE(Foreseen);
  }
  if (!Foreseen) {
    EXPECT_NE(Reason.find(u"Wine here runs no 32-bit programs"), Text::npos) << TextToUtf8(Reason);
    EXPECT_NE(Reason.find(u"wine32"), Text::npos) << TextToUtf8(Reason);
  }
}

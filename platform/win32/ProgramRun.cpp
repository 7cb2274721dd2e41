#include "platform/win32/ProgramRun.h"

#include <vector>

#include "platform/win32/WindowsSupport.h"

namespace platform::win32 {

namespace {

// The caller's environment block with the run's entries in place of any of
// the same name (names compare without letter case, as Windows does).
std::vector<wchar_t> EnvironmentFor(const std::vector<Text>& AEntries) {
  const auto NameOf = [](const Text& AEntry) {
    // A leading "=" belongs to the name (the per-drive current folders).
    Text Name = AEntry.substr(0, AEntry.find(u'=', 1));
    for (char16_t& C : Name)
      if (C >= u'a' && C <= u'z') C = static_cast<char16_t>(C - u'a' + u'A');
    return Name;
  };
  std::vector<Text> Lines;
  if (wchar_t* const Block = ::GetEnvironmentStringsW()) {
    for (const wchar_t* Line = Block; *Line != L'\0'; Line += ::lstrlenW(Line) + 1) {
      const Text Entry = FromWide(Line);
      bool Replaced = false;
      for (const Text& Added : AEntries) Replaced = Replaced || NameOf(Added) == NameOf(Entry);
      if (!Replaced) Lines.push_back(Entry);
    }
    ::FreeEnvironmentStringsW(Block);
  }
  Lines.insert(Lines.end(), AEntries.begin(), AEntries.end());
  return EnvironmentBlock(Lines);
}

// Appends what the pipe holds now, without waiting for more.
void ReadAvailable(HANDLE APipe, std::string& AInto) {
  DWORD Waiting = 0;
  // Peeking first matters: RunToEnd keeps its own write ends open, so a plain read on an empty
  // pipe would block and never see an end of file.
  while (::PeekNamedPipe(APipe, nullptr, 0, nullptr, &Waiting, nullptr) && Waiting > 0) {
    std::string Buffer(Waiting, '\0');
    DWORD Got = 0;
    if (!::ReadFile(APipe, Buffer.data(), Waiting, &Got, nullptr) || Got == 0) return;
    AInto.append(Buffer.data(), Got);
  }
}

TRunResult NotStarted(const Text& AReason) {
  TRunResult Result;
  Result.Reason = AReason;
  return Result;
}

}  // namespace

// One argument as the C run-time's command-line split reads it back:
// quoted, with backslashes doubled where a quote follows them.
Text QuotedArgument(const Text& AArgument) {
  Text Result = u"\"";
  size_t Backslashes = 0;
  for (const char16_t C : AArgument) {
    if (C == u'\\') {
      ++Backslashes;
      continue;
    }
    Result.append(C == u'"' ? Backslashes * 2 + 1 : Backslashes, u'\\');
    Backslashes = 0;
    Result += C;
  }
  Result.append(Backslashes * 2, u'\\');
  return Result + u"\"";
}

std::vector<wchar_t> EnvironmentBlock(const std::vector<Text>& ALines) {
  std::vector<wchar_t> Block;
  for (const Text& Line : ALines) {
    Block.insert(Block.end(), Line.begin(), Line.end());
    Block.push_back(L'\0');
  }
  Block.push_back(L'\0');
  return Block;
}

TRunResult RunToEnd(const TProgramRun& ARun) {
  SECURITY_ATTRIBUTES Inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE OutRead = nullptr, OutWrite = nullptr, ErrRead = nullptr, ErrWrite = nullptr;
  if (!::CreatePipe(&OutRead, &OutWrite, &Inherited, 0)) return NotStarted(SysErrorMessage(::GetLastError()));
  const TScopedHandle OutReadEnd(OutRead), OutWriteEnd(OutWrite);
  if (!::CreatePipe(&ErrRead, &ErrWrite, &Inherited, 0)) return NotStarted(SysErrorMessage(::GetLastError()));
  const TScopedHandle ErrReadEnd(ErrRead), ErrWriteEnd(ErrWrite);
  ::SetHandleInformation(OutRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(ErrRead, HANDLE_FLAG_INHERIT, 0);
  const TScopedHandle NoInput(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherited,
                                            OPEN_EXISTING, 0, nullptr));

  Text CommandLine = QuotedArgument(ARun.Executable);
  for (const Text& Argument : ARun.Arguments) {
    CommandLine += u' ';
    CommandLine += QuotedArgument(Argument);
  }
  std::vector<wchar_t> Line(CommandLine.begin(), CommandLine.end());
  Line.push_back(L'\0');
  std::vector<wchar_t> Environment = EnvironmentFor(ARun.Environment);
  STARTUPINFOW StartupInfo{};
  StartupInfo.cb = sizeof(StartupInfo);
  StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  StartupInfo.hStdInput = NoInput.Get();
  StartupInfo.hStdOutput = OutWrite;
  StartupInfo.hStdError = ErrWrite;
  PROCESS_INFORMATION Info{};
  if (!::CreateProcessW(Wide(ARun.Executable), Line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP, Environment.data(), nullptr,
                        &StartupInfo, &Info))
    return NotStarted(SysErrorMessage(::GetLastError(), ARun.Executable));
  const TScopedHandle Process(Info.hProcess), Thread(Info.hThread);

  TRunResult Result;
  Result.Started = true;
  // Read while it runs, so that a full pipe never holds it up.
  while (::WaitForSingleObject(Info.hProcess, 20) == WAIT_TIMEOUT) {
    ReadAvailable(OutRead, Result.Output);
    ReadAvailable(ErrRead, Result.ErrorOutput);
  }
  ReadAvailable(OutRead, Result.Output);
  ReadAvailable(ErrRead, Result.ErrorOutput);
  DWORD ExitCode = 0;
  ::GetExitCodeProcess(Info.hProcess, &ExitCode);
  Result.ExitCode = static_cast<int>(ExitCode);
  return Result;
}

}  // namespace platform::win32

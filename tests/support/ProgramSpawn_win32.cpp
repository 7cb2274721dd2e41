#include <fcntl.h>

#include <memory>
#include <vector>

#include "core/Text.h"
#include "platform/win32/ProgramRun.h"
#include "platform/win32/WindowsSupport.h"
#include "tests/support/ProgramSpawn.h"

namespace testing_support {

namespace {

std::wstring WideOf(std::string_view AUtf8) {
  const Text Converted = Utf8ToText(AUtf8);
  return std::wstring(Converted.begin(), Converted.end());
}

std::string Utf8Of(const wchar_t* AText, size_t ALength) {
  return TextToUtf8(platform::win32::FromWide(AText, ALength));
}

// One argument as the C run-time's command-line split reads it back, and
// as it is where nothing in it needs a quote.
Text Quoted(const Text& AArgument) {
  if (!AArgument.empty() && AArgument.find_first_of(u" \t\n\v\"") == Text::npos) return AArgument;
  return platform::win32::QuotedArgument(AArgument);
}

// The program's name is read up to its closing quote, backslashes and all.
Text CommandLineOf(const std::vector<std::string>& AArguments) {
  Text Line = u"\"" + Utf8ToText(AArguments.front()) + u"\"";
  for (size_t I = 1; I < AArguments.size(); ++I) Line += u" " + Quoted(Utf8ToText(AArguments[I]));
  return Line;
}

// A file opened for the program, inheritable; closed here once it started.
HANDLE OpenForProgram(const TStreamSource& ASource) {
  const int Access = ASource.Flags & O_ACCMODE;
  const DWORD Rights = Access == O_RDONLY   ? GENERIC_READ
                       : Access == O_WRONLY ? GENERIC_WRITE
                                            : GENERIC_READ | GENERIC_WRITE;
  const DWORD Disposition = (ASource.Flags & O_CREAT) ? ((ASource.Flags & O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS)
                            : (ASource.Flags & O_TRUNC) ? TRUNCATE_EXISTING
                                                        : OPEN_EXISTING;
  SECURITY_ATTRIBUTES Inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(WideOf(ASource.File).c_str(), Rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &Inherited, Disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TStreamSource OpenedFile(std::string AFile, int AFlags) {
  return {TStreamSource::TKind::File, std::move(AFile), AFlags, 0};
}

TSpawned SpawnProgram(const TSpawnRequest& ARequest) {
  TSpawned Result;
  // A session of its own has no meaning here.
  if ((ARequest.Arguments.empty() && ARequest.CommandLine.empty()) || ARequest.NewSession) {
    Result.Error = ERROR_INVALID_PARAMETER;
    return Result;
  }
  const Text Line = ARequest.CommandLine.empty() ? CommandLineOf(ARequest.Arguments) : Utf8ToText(ARequest.CommandLine);
  std::vector<wchar_t> Buffer(Line.begin(), Line.end());
  Buffer.push_back(L'\0');

  STARTUPINFOW Startup{};
  Startup.cb = sizeof(Startup);
  const TStreamSource* Sources[] = {&ARequest.Input, &ARequest.Output, &ARequest.Error};
  const DWORD OursOf[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE* Targets[] = {&Startup.hStdInput, &Startup.hStdOutput, &Startup.hStdError};
  std::vector<std::unique_ptr<platform::win32::TScopedHandle>> Opened;
  bool Given = false;
  for (int I = 0; I < 3; ++I) {
    const TStreamSource& Source = *Sources[I];
    Given = Given || Source.Kind != TStreamSource::TKind::Ours;
    if (Source.Kind == TStreamSource::TKind::File) {
      Opened.push_back(std::make_unique<platform::win32::TScopedHandle>(OpenForProgram(Source)));
      if (!Opened.back()->IsValid()) {
        Result.Error = ::GetLastError();
        return Result;
      }
      *Targets[I] = Opened.back()->Get();
    } else if (Source.Kind == TStreamSource::TKind::End) {
      *Targets[I] = reinterpret_cast<HANDLE>(Source.End);
    } else {
      *Targets[I] = ::GetStdHandle(OursOf[I]);
    }
  }
  if (Given) Startup.dwFlags |= STARTF_USESTDHANDLES;

  std::vector<wchar_t> Environment;
  if (!ARequest.Environment.empty()) {
    std::vector<Text> Lines;
    for (const std::string& Entry : ARequest.Environment) Lines.push_back(Utf8ToText(Entry));
    Environment = platform::win32::EnvironmentBlock(Lines);
  }
  const DWORD Flags = (Environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT) |
                      (ARequest.Suspended ? CREATE_SUSPENDED : 0) | (ARequest.NoConsoleWindow ? CREATE_NO_WINDOW : 0);
  const std::wstring Folder = WideOf(ARequest.Folder);
  PROCESS_INFORMATION Info{};
  if (!::CreateProcessW(nullptr, Buffer.data(), nullptr, nullptr, Given ? TRUE : FALSE, Flags,
                        Environment.empty() ? nullptr : Environment.data(), Folder.empty() ? nullptr : Folder.c_str(),
                        &Startup, &Info)) {
    Result.Error = ::GetLastError();
    return Result;
  }
  Result.Started = true;
  Result.Id = Info.dwProcessId;
  Result.Process = Info.hProcess;
  Result.Thread = Info.hThread;
  return Result;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string_view>& ANames) {
  const auto SameName = [](std::string_view ALine, std::string_view AName) {
    if (ALine.size() <= AName.size() || ALine[AName.size()] != '=') return false;
    for (size_t I = 0; I < AName.size(); ++I) {
      const auto Upper = [](char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; };
      if (Upper(ALine[I]) != Upper(AName[I])) return false;
    }
    return true;
  };
  std::vector<std::string> Result;
  wchar_t* const Block = ::GetEnvironmentStringsW();
  if (Block == nullptr) return Result;
  for (const wchar_t* Line = Block; *Line != L'\0'; Line += ::lstrlenW(Line) + 1) {
    const std::string Entry = Utf8Of(Line, static_cast<size_t>(::lstrlenW(Line)));
    bool Dropped = false;
    for (const std::string_view Name : ANames) Dropped = Dropped || SameName(Entry, Name);
    if (!Dropped) Result.push_back(Entry);
  }
  ::FreeEnvironmentStringsW(Block);
  return Result;
}

}  // namespace testing_support

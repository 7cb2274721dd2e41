#include <string>

#include "core/Exceptions.h"
#include "core/Format.h"
#include "platform/FileProblems.h"
#include "platform/Files.h"
#include "platform/NativeFiles.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace win32 {

Text SysErrorMessage(DWORD AError, const Text& AInsert) {
  wchar_t* Buffer = nullptr;
  // Every insert a system text may name gets the one given; without one,
  // the inserts are left as they are rather than read from nowhere.
  const std::wstring Insert(AInsert.begin(), AInsert.end());
  DWORD_PTR Inserts[9];
  for (DWORD_PTR& Each : Inserts) Each = reinterpret_cast<DWORD_PTR>(Insert.c_str());
  const DWORD Flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                      (AInsert.empty() ? FORMAT_MESSAGE_IGNORE_INSERTS : FORMAT_MESSAGE_ARGUMENT_ARRAY);
  const DWORD Length =
      ::FormatMessageW(Flags, nullptr, AError, 0, reinterpret_cast<wchar_t*>(&Buffer), 0,
                       AInsert.empty() ? nullptr : reinterpret_cast<va_list*>(Inserts));
  Text Result = Length > 0 ? FromWide(Buffer, Length) : u"System error " + IntToText(AError) + u".";
  if (Buffer != nullptr) ::LocalFree(Buffer);
  while (!Result.empty() && (Result.back() == u'\r' || Result.back() == u'\n' || Result.back() == u' '))
    Result.pop_back();
  return Result;
}

}  // namespace win32

namespace {

using win32::TScopedHandle;

class TWin32FileStream final : public TStream {
 public:
  TWin32FileStream(HANDLE AHandle, Text APath) : FHandle(AHandle), FPath(std::move(APath)) {}

  int32_t Read(void* ABuffer, int32_t ACount) override {
    if (ACount <= 0) return 0;
    DWORD Got = 0;
    // A failure is not the file's end.
    if (!::ReadFile(FHandle.Get(), ABuffer, static_cast<DWORD>(ACount), &Got, nullptr))
      throw EReadError(Format(u"Cannot read file \"%s\". %s", {FPath, win32::SysErrorMessage(::GetLastError())}));
    return static_cast<int32_t>(Got);
  }

  // Opened for reading only.
  int32_t Write(const void*, int32_t) override { return 0; }

  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override {
    const DWORD Method = AOrigin == TSeekOrigin::Beginning ? FILE_BEGIN
                         : AOrigin == TSeekOrigin::Current ? FILE_CURRENT
                                                           : FILE_END;
    LARGE_INTEGER Distance, Result;
    Distance.QuadPart = AOffset;
    if (!::SetFilePointerEx(FHandle.Get(), Distance, &Result, Method)) return -1;
    return Result.QuadPart;
  }

  int64_t Size() override {
    LARGE_INTEGER Result;
    return ::GetFileSizeEx(FHandle.Get(), &Result) ? Result.QuadPart : 0;
  }

 private:
  TScopedHandle FHandle;
  Text FPath;
};

}  // namespace

bool native::FileExists(const Text& APath) {
  const DWORD Attributes = ::GetFileAttributesW(win32::Wide(APath));
  if (Attributes != INVALID_FILE_ATTRIBUTES) return (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  const DWORD Error = ::GetLastError();
  if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND || APath.find_first_of(u"*?") != Text::npos)
    return false;
  // Some entries have no attributes to give but are listed in their folder:
  // a FIFO under Wine, a file in use by the system. They are there, and the
  // open says why they cannot be read.
  WIN32_FIND_DATAW Entry;
  const HANDLE Find = ::FindFirstFileW(win32::Wide(APath), &Entry);
  if (Find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(Find);
  return (Entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Windows matches names without regard to letter case already.
Text MatchFileNameCase(const Text& APath) { return APath; }

bool native::CreateNewFile(const Text& APath) {
  const HANDLE Handle =
      ::CreateFileW(win32::Wide(APath), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  return Handle != INVALID_HANDLE_VALUE && ::CloseHandle(Handle) != FALSE;
}

bool native::MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo) {
  {
    // The content on the disk before the name: a crash leaves no part of it under ATo.
    const TScopedHandle File(::CreateFileW(win32::Wide(AFrom), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!File.IsValid() || !::FlushFileBuffers(File.Get())) return false;
  }
  // Without MOVEFILE_REPLACE_EXISTING a file of that name stays, and the move fails.
  return ::MoveFileExW(win32::Wide(AFrom), win32::Wide(ATo), MOVEFILE_WRITE_THROUGH) != FALSE;
}

std::unique_ptr<TStream> native::OpenFileForReading(const Text& APath) {
  HANDLE Handle = ::CreateFileW(win32::Wide(APath), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Handle == INVALID_HANDLE_VALUE)
    throw EFOpenError(CannotOpenFileText(APath, win32::SysErrorMessage(::GetLastError())));
  auto Stream = std::make_unique<TWin32FileStream>(Handle, APath);
  // A pipe or a device of that name (a FIFO, under Wine) could keep a read
  // waiting for a writer that never comes; only a disk file is read.
  if (::GetFileType(Handle) != FILE_TYPE_DISK)
    throw EFOpenError(CannotOpenFileText(APath, NotARegularFileText()));
  return Stream;
}

}  // namespace platform

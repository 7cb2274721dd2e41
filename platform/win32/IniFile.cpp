#include "platform/IniFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/NativeFiles.h"
#include "platform/PathText.h"
#include "platform/ProfileText.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {

using win32::TScopedHandle;
using win32::Wide;


bool Failed(DWORD AError, Text& AReason) {
  AReason = win32::SysErrorMessage(AError);
  return false;
}

// A name or value as the file holds it: the system's ANSI code page.
std::string AnsiBytes(const Text& AText) {
  if (AText.empty()) return std::string();
  const int Length = static_cast<int>(AText.size());
  const int Size = ::WideCharToMultiByte(CP_ACP, 0, Wide(AText), Length, nullptr, 0, nullptr, nullptr);
  std::string Result(static_cast<size_t>(Size > 0 ? Size : 0), '\0');
  if (Size > 0) ::WideCharToMultiByte(CP_ACP, 0, Wide(AText), Length, Result.data(), Size, nullptr, nullptr);
  return Result;
}

bool ReadAll(HANDLE AFile, std::string& AContent) {
  char Buffer[65536];
  while (true) {
    DWORD Got = 0;
    if (!::ReadFile(AFile, Buffer, sizeof Buffer, &Got, nullptr)) return false;
    if (Got == 0) return true;
    AContent.append(Buffer, Got);
  }
}

bool WriteAll(HANDLE AFile, const std::string& AContent) {
  size_t Done = 0;
  while (Done < AContent.size()) {
    const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(AContent.size() - Done, 1 << 20));
    DWORD Put = 0;
    if (!::WriteFile(AFile, AContent.data() + Done, Chunk, &Put, nullptr)) return false;
    if (Put == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    Done += Put;
  }
  return true;
}

// Replaces APath with AContent in one step: the new text goes to a file of
// its own beside it, flushed, which then takes the old one's name. A full
// disk or a crash leaves the old file or the new one, never a part. The
// new file keeps the old one's hidden, system and archive marks.
bool ReplaceFile(const Text& APath, const std::string& AContent, DWORD AAttributes, Text& AReason) {
  const Text Folder = ExtractFilePath(APath);
  const Text Name = ExtractFileName(APath);
  const DWORD Kept = AAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  Text Temporary;
  HANDLE Created = INVALID_HANDLE_VALUE;
  for (unsigned Attempt = 0; Attempt < 100 && Created == INVALID_HANDLE_VALUE; ++Attempt) {
    Temporary = Folder + u"~" + Name + u"." + IntToText(static_cast<int64_t>(::GetCurrentProcessId())) + u"-" +
                IntToText(Attempt) + u".tmp";
    Created = ::CreateFileW(Wide(Temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            Kept != 0 ? Kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return Failed(::GetLastError(), AReason);
  }
  if (Created == INVALID_HANDLE_VALUE) return Failed(ERROR_FILE_EXISTS, AReason);
  bool Written;
  DWORD Error = ERROR_SUCCESS;
  {
    const TScopedHandle File(Created);
    Written = WriteAll(File.Get(), AContent) && ::FlushFileBuffers(File.Get());
    if (!Written) Error = ::GetLastError();
  }
  if (Written && !::MoveFileExW(Wide(Temporary), Wide(APath), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Written = false;
    Error = ::GetLastError();
  }
  if (Written) return true;
  ::DeleteFileW(Wide(Temporary));
  return Failed(Error, AReason);
}

}  // namespace

bool native::WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                           TProfileWrite& AWrite) {
  AWrite = TProfileWrite{};
  DWORD Attributes = ::GetFileAttributesW(Wide(AFileName));
  if (Attributes != INVALID_FILE_ATTRIBUTES) {
    // Windows' own writer refuses these, an administrator's too.
    if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Failed(ERROR_ACCESS_DENIED, AWrite.Reason);
    if ((Attributes & FILE_ATTRIBUTE_READONLY) != 0) return Failed(ERROR_ACCESS_DENIED, AWrite.Reason);
    // Opened for writing as well: it meets access rights and another
    // program's lock as the write would.
    const TScopedHandle File(::CreateFileW(Wide(AFileName), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!File.IsValid()) return Failed(::GetLastError(), AWrite.Reason);
    if (!ReadAll(File.Get(), AWrite.OldBytes)) {
      AWrite.OldBytes.clear();
      return Failed(::GetLastError(), AWrite.Reason);
    }
    AWrite.Existed = true;
  } else if (const DWORD Error = ::GetLastError(); Error != ERROR_FILE_NOT_FOUND) {
    return Failed(Error, AWrite.Reason);
  } else {
    Attributes = 0;
  }
  return ReplaceFile(AFileName, EditProfileFile(AWrite.OldBytes, ASection, AKey, AValue, AnsiBytes), Attributes,
                     AWrite.Reason);
}

bool native::PutIniFileBack(const Text& AFileName, const TProfileWrite& AWrite, Text& AReason) {
  if (!AWrite.Existed) {
    if (::DeleteFileW(Wide(AFileName)) || ::GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    return Failed(::GetLastError(), AReason);
  }
  const DWORD Attributes = ::GetFileAttributesW(Wide(AFileName));
  return ReplaceFile(AFileName, AWrite.OldBytes, Attributes == INVALID_FILE_ATTRIBUTES ? 0 : Attributes, AReason);
}

}  // namespace platform

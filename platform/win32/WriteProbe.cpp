#include "platform/WriteProbe.h"

#include "platform/FileProblems.h"
#include "platform/PathText.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {

// The nearest entry at or above AFolder that exists, and its attributes.
Text NearestEntry(Text AFolder, DWORD& AAttributes) {
  while (!AFolder.empty()) {
    // "name\" names nothing when name is a file; a drive's root keeps its
    // delimiter.
    const Text Entry = ExcludeTrailingPathDelimiter(AFolder);
    AAttributes = ::GetFileAttributesW(win32::Wide(Entry.empty() || Entry.back() == u':' ? AFolder : Entry));
    if (AAttributes != INVALID_FILE_ATTRIBUTES) return AFolder;
    const Text Above = ExtractFilePath(Entry);
    if (Above == AFolder) break;
    AFolder = Above;
  }
  AAttributes = INVALID_FILE_ATTRIBUTES;
  return AFolder;
}

// Windows redirects a denied write of this process to the user's
// VirtualStore (a 32-bit program without a requested execution level).
bool WritesAreVirtualised() {
  HANDLE Token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &Token)) return false;
  const win32::TScopedHandle Owned(Token);
  DWORD Enabled = 0;
  DWORD Size = 0;
  return ::GetTokenInformation(Token, TokenVirtualizationEnabled, &Enabled, sizeof(Enabled), &Size) && Enabled != 0;
}

// A volume without free room for this user takes no new file; one with a
// little may still be too small for it, which only the write finds out.
bool VolumeHasRoom(const Text& AFolder, Text& AReason) {
  ULARGE_INTEGER Free{};
  if (!::GetDiskFreeSpaceExW(win32::Wide(AFolder), &Free, nullptr, nullptr) || Free.QuadPart != 0) return true;
  AReason = win32::SysErrorMessage(ERROR_DISK_FULL);
  return false;
}

// Whether a new file can be made in AFolder, or in the folders the write
// makes below the nearest one that exists: opening that folder for adding
// a file meets its access rights, and creates nothing.
bool FolderTakesNewFile(const Text& AFolder, Text& AReason) {
  DWORD Attributes = 0;
  const Text Nearest = NearestEntry(AFolder, Attributes);
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    AReason = u"\"" + ExcludeTrailingPathDelimiter(Nearest) + u"\" is a file, not a folder.";
    return false;
  }
  const win32::TScopedHandle Folder(::CreateFileW(win32::Wide(Nearest), FILE_ADD_FILE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (Folder.IsValid()) return VolumeHasRoom(Nearest, AReason);
  const DWORD Error = ::GetLastError();
  if (Error == ERROR_ACCESS_DENIED && WritesAreVirtualised()) return VolumeHasRoom(Nearest, AReason);
  AReason = win32::SysErrorMessage(Error);
  return false;
}

}  // namespace

bool ProbeWritable(const Text& APath, Text& AReason) {
  AReason.clear();
  const DWORD Attributes = ::GetFileAttributesW(win32::Wide(APath));
  if (Attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD Error = ::GetLastError();
    // A file that is not there yet is created by the write, in its folder
    // or in the folders the write makes first.
    if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND)
      return FolderTakesNewFile(ExtractFilePath(APath), AReason);
    AReason = win32::SysErrorMessage(Error);
    return false;
  }
  if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    AReason = IsAFolderText();
    return false;
  }
  // The profile writer refuses a read-only file, an administrator's too.
  if ((Attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    AReason = win32::SysErrorMessage(ERROR_ACCESS_DENIED);
    return false;
  }
  // Opening for writing changes nothing, and meets what the write meets:
  // the read-only attribute, access rights, another program's lock.
  const win32::TScopedHandle File(::CreateFileW(win32::Wide(APath), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.IsValid()) {
    AReason = win32::SysErrorMessage(::GetLastError());
    return false;
  }
  // The writer replaces the file through a new one beside it.
  return VolumeHasRoom(ExtractFilePath(APath), AReason);
}

}  // namespace platform

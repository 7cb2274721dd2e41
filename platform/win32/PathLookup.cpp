#include "platform/PathLookup.h"

#include <vector>

#include "platform/PathText.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {

// Calls a path query that reports the size it needs, until the result fits.
template <typename TQuery>
Text QueryPath(TQuery AQuery) {
  std::vector<wchar_t> Buffer(MAX_PATH);
  while (true) {
    const DWORD Length = AQuery(Buffer.data(), static_cast<DWORD>(Buffer.size()));
    if (Length == 0) return Text();
    if (Length < Buffer.size()) return win32::FromWide(Buffer.data(), Length);
    Buffer.resize(Length + 1);
  }
}

// A path in the long-path form ("\\?\C:\..." or "\\?\UNC\server\...")
// in its ordinary form where it fits in MAX_PATH: older programs, and the
// suite's, read only that.
Text WithoutLongPathPrefix(const Text& APath) {
  Text Ordinary;
  if (APath.rfind(u"\\\\?\\UNC\\", 0) == 0)
    Ordinary = u"\\\\" + APath.substr(8);
  else if (APath.rfind(u"\\\\?\\", 0) == 0 && APath.size() > 6 && APath[5] == u':')
    Ordinary = APath.substr(4);
  else
    return APath;
  return Ordinary.size() < MAX_PATH ? Ordinary : APath;
}

}  // namespace

Text ExpandFileName(const Text& APath) {
  return WithoutLongPathPrefix(QueryPath([&](wchar_t* ABuffer, DWORD ASize) {
    return ::GetFullPathNameW(win32::Wide(APath), ASize, ABuffer, nullptr);
  }));
}

Text NoSuchFileText() { return win32::SysErrorMessage(ERROR_FILE_NOT_FOUND); }

Text ShortPathName(const Text& APath) {
  return QueryPath([&](wchar_t* ABuffer, DWORD ASize) {
    return ::GetShortPathNameW(win32::Wide(APath), ABuffer, ASize);
  });
}

namespace {

// A file or folder opened only to ask about it: no access to its content,
// nobody kept out.
win32::TScopedHandle OpenToQuery(const Text& APath) {
  return win32::TScopedHandle(::CreateFileW(win32::Wide(APath), 0,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The volume and file index that name a file or folder; false when it
// cannot be opened.
bool FileIdentity(const Text& APath, BY_HANDLE_FILE_INFORMATION& AInfo) {
  const win32::TScopedHandle File = OpenToQuery(APath);
  return File.IsValid() && ::GetFileInformationByHandle(File.Get(), &AInfo);
}

bool SamePathText(const Text& A, const Text& B) {
  return ::CompareStringOrdinal(win32::Wide(A), -1, win32::Wide(B), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

Text FinalPath(const Text& APath) {
  const win32::TScopedHandle File = OpenToQuery(APath);
  if (!File.IsValid()) return Text();
  // The call answers in the long-path form.
  return WithoutLongPathPrefix(QueryPath([&](wchar_t* ABuffer, DWORD ASize) {
    return ::GetFinalPathNameByHandleW(File.Get(), ABuffer, ASize, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }));
}

// A file is a link of its own when it is not found where its folder leads.
// That covers the links Windows marks as reparse points and those it does
// not: the Linux links that Wine follows in a prefix. A file in a linked,
// substituted or mapped folder is no link of its own and keeps its path.
Text ResolveLink(const Text& APath) {
  const Text Final = FinalPath(APath);
  if (Final.empty()) return APath;
  const Text Folder = FinalPath(ExtractFilePath(APath));
  if (!Folder.empty() && SamePathText(IncludeTrailingPathDelimiter(Folder) + ExtractFileName(APath), Final))
    return APath;
  return Final;
}

bool SameFile(const Text& AFirst, const Text& ASecond) {
  BY_HANDLE_FILE_INFORMATION First, Second;
  return FileIdentity(AFirst, First) && FileIdentity(ASecond, Second) &&
         First.dwVolumeSerialNumber == Second.dwVolumeSerialNumber &&
         First.nFileIndexHigh == Second.nFileIndexHigh && First.nFileIndexLow == Second.nFileIndexLow;
}

Text FindProgramOnSearchPath(const Text& AName) {
  std::vector<wchar_t> Buffer(32768);
  const DWORD Length = ::SearchPathW(nullptr, win32::Wide(AName), L".exe", static_cast<DWORD>(Buffer.size()),
                                     Buffer.data(), nullptr);
  return Length > 0 && Length < Buffer.size() ? win32::FromWide(Buffer.data(), Length) : Text();
}

Text HomeFolder() {
  wchar_t Buffer[32768];
  const DWORD Length = ::GetEnvironmentVariableW(L"USERPROFILE", Buffer, 32768);
  return Length > 0 && Length < 32768 ? win32::FromWide(Buffer, Length) : Text();
}

}  // namespace platform

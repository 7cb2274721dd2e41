/*
 * Lists, inspects, creates and removes folders and their entries through the Win32 file calls. A
 * failure comes back as false or an empty text, without its reason. Link checks and folder
 * creation first strip trailing backslashes from the path.
 */
#include "platform/Folders.h"

#include <string>

#include "platform/NativeFiles.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {

using win32::FromWide;
using win32::Wide;

// Stops at three characters so that a drive's root stays whole: "C:\a\" becomes "C:\a", but "C:\"
// is kept, because "C:" would mean the drive's current folder.
Text WithoutTrailingDelimiter(Text APath) {
  while (APath.size() > 3 && APath.back() == u'\\') APath.pop_back();
  return APath;
}

}  // namespace

// False when nothing matches the pattern or the search cannot start; true with an empty list when
// the mask filters out every match.
bool FindEntries(const Text& APattern, uint32_t AMask, std::vector<TFolderEntry>& AEntries) {
  AEntries.clear();
  WIN32_FIND_DATAW Data;
  const HANDLE Search = ::FindFirstFileW(Wide(APattern), &Data);
  if (Search == INVALID_HANDLE_VALUE) return false;
  constexpr uint32_t Special = faHidden | faSysFile | faVolumeID | faDirectory;
  do {
    const uint32_t Attributes = Data.dwFileAttributes;
    // One special attribute missing from the mask is enough to skip an entry: a hidden folder
    // needs both faHidden and faDirectory. Attributes outside Special never hide one.
    if ((Attributes & ~AMask & Special) != 0) continue;
    AEntries.push_back({FromWide(Data.cFileName), Attributes,
                        (static_cast<uint64_t>(Data.nFileSizeHigh) << 32) | Data.nFileSizeLow});
  } while (::FindNextFileW(Search, &Data));
  ::FindClose(Search);
  return true;
}

bool ReadAttributes(const Text& APath, uint32_t& AAttributes) {
  const DWORD Attributes = ::GetFileAttributesW(Wide(APath));
  if (Attributes == INVALID_FILE_ATTRIBUTES) return false;
  AAttributes = Attributes;
  return true;
}

bool WriteAttributes(const Text& APath, uint32_t AAttributes) {
  return ::SetFileAttributesW(Wide(APath), AAttributes) != FALSE;
}

bool native::RemoveFile(const Text& APath) { return ::DeleteFileW(Wide(APath)) != FALSE; }

bool native::RemoveDir(const Text& APath) { return ::RemoveDirectoryW(Wide(APath)) != FALSE; }

// Looks at the link's own attributes, not its target's; a path that cannot be queried is no link.
bool IsLink(const Text& APath) {
  const DWORD Attributes = ::GetFileAttributesW(Wide(WithoutTrailingDelimiter(APath)));
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Removing a junction or a folder link removes the link alone.
bool native::RemoveLink(const Text& APath) {
  // IsLink has to come first, since RemoveDirectoryW would also delete an ordinary empty folder.
  return IsLink(APath) && ::RemoveDirectoryW(Wide(WithoutTrailingDelimiter(APath))) != FALSE;
}

// Creates missing parents first by calling itself. With only "C:\" present, "C:\a\b" asks for
// "C:\a", whose delimiter follows the colon and ends the recursion; then "C:\a" and "C:\a\b" are
// made in turn. An existing file of that name gives false.
bool ForceFolder(const Text& APath) {
  const Text Path = WithoutTrailingDelimiter(APath);
  const DWORD Attributes = Path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(Wide(Path));
  if (Attributes != INVALID_FILE_ATTRIBUTES) return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t Delimiter = Path.find_last_of(u"\\/");
  if (Delimiter != Text::npos && Delimiter > 0 && Path[Delimiter - 1] != u':' &&
      !ForceFolder(Path.substr(0, Delimiter)))
    return false;
  // Another process may have made the folder since the attributes were read.
  return ::CreateDirectoryW(Wide(Path), nullptr) != FALSE || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

Text CreatePrivateTempFolder() {
  wchar_t Base[MAX_PATH + 1] = {};
  const DWORD Length = ::GetTempPathW(MAX_PATH + 1, Base);
  if (Length == 0 || Length > MAX_PATH) return Text();
  const Text Prefix = FromWide(Base) + u"kalventra-" + IntToText(::GetCurrentProcessId()) + u"-";
  // CreateDirectoryW refuses a name that exists, so a returned folder is always new. Only a taken
  // name leads to another try, with the next number: tick count 1999999 gives 999999, then 0.
  for (unsigned Attempt = 0; Attempt < 100; ++Attempt) {
    const Text Folder = Prefix + IntToText((static_cast<uint64_t>(::GetTickCount64()) + Attempt) % 1000000);
    // A new folder inherits the user's own temporary folder's access rights.
    if (::CreateDirectoryW(Wide(Folder), nullptr)) return Folder + u"\\";
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return Text();
  }
  return Text();
}

}  // namespace platform

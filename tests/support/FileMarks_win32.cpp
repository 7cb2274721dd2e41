/*
 * Makes special test files through Win32 attributes, handles and links, and throws or returns
 * false when the system refuses. TUndeletable works by its open handle alone: it changes nothing
 * on the file, and closing the handle ends the hold.
 */
#include <fstream>
#include <stdexcept>

#include "platform/win32/WindowsSupport.h"
// After it: FSCTL_SET_SPARSE.
#include <winioctl.h>
#include "tests/support/FileMarks.h"

namespace testing_support {

void MarkHidden(const std::filesystem::path& APath) {
  const DWORD Attributes = ::GetFileAttributesW(APath.c_str());
  // The call replaces the whole attribute set, so the hidden bit is added to what the file already
  // has.
  if (Attributes == INVALID_FILE_ATTRIBUTES || !::SetFileAttributesW(APath.c_str(), Attributes | FILE_ATTRIBUTE_HIDDEN))
    throw std::runtime_error("cannot hide " + APath.string());
}

void CreateSystemEntry(const std::filesystem::path& APath) {
  // The temporary stream closes the file at the end of this statement, before the attributes are
  // set.
  std::ofstream(APath) << "system";
  if (!::SetFileAttributesW(APath.c_str(), FILE_ATTRIBUTE_SYSTEM)) throw std::runtime_error("cannot mark system");
}

bool SetSparseSize(const std::filesystem::path& APath, uint64_t ASize) {
  const HANDLE Handle = ::CreateFileW(APath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) return false;
  DWORD Returned = 0;
  // Without the sparse mark, NTFS would reserve the whole size on disk.
  ::DeviceIoControl(Handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &Returned, nullptr);
  LARGE_INTEGER End;
  End.QuadPart = static_cast<LONGLONG>(ASize);
  // SetEndOfFile puts the end at the current file pointer, so the pointer has to move first.
  const bool Done = ::SetFilePointerEx(Handle, End, nullptr, FILE_BEGIN) && ::SetEndOfFile(Handle);
  ::CloseHandle(Handle);
  return Done;
}

bool CreateFolderLink(const std::filesystem::path& ATarget, const std::filesystem::path& ALink) {
  return ::CreateSymbolicLinkW(ALink.c_str(), ATarget.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != FALSE;
}

TUndeletable::TUndeletable(const std::filesystem::path& APath) : FPath(APath) {
  // Without FILE_SHARE_DELETE in the share mode, others cannot open the file for deletion.
  const HANDLE Handle = ::CreateFileW(APath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
  FHeld = Handle != INVALID_HANDLE_VALUE;
  // After a failed open this is the invalid handle, not null, so the destructor goes by FHeld.
  FHandle = Handle;
}

TUndeletable::~TUndeletable() {
  if (FHeld) ::CloseHandle(static_cast<HANDLE>(FHandle));
}

}  // namespace testing_support

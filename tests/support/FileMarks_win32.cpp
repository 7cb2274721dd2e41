#include <fstream>
#include <stdexcept>

#include "platform/win32/WindowsSupport.h"
#include "tests/support/FileMarks.h"

namespace testing_support {

void MarkHidden(const std::filesystem::path& APath) {
  const DWORD Attributes = ::GetFileAttributesW(APath.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES || !::SetFileAttributesW(APath.c_str(), Attributes | FILE_ATTRIBUTE_HIDDEN))
    throw std::runtime_error("cannot hide " + APath.string());
}

void CreateSystemEntry(const std::filesystem::path& APath) {
  std::ofstream(APath) << "system";
  if (!::SetFileAttributesW(APath.c_str(), FILE_ATTRIBUTE_SYSTEM)) throw std::runtime_error("cannot mark system");
}

bool CreateFolderLink(const std::filesystem::path& ATarget, const std::filesystem::path& ALink) {
  return ::CreateSymbolicLinkW(ALink.c_str(), ATarget.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != FALSE;
}

TUndeletable::TUndeletable(const std::filesystem::path& APath) : FPath(APath) {
  const HANDLE Handle = ::CreateFileW(APath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
  FHeld = Handle != INVALID_HANDLE_VALUE;
  FHandle = Handle;
}

TUndeletable::~TUndeletable() {
  if (FHeld) ::CloseHandle(static_cast<HANDLE>(FHandle));
}

}  // namespace testing_support

#include "platform/PathLookup.h"

#include <vector>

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

}  // namespace

Text ExpandFileName(const Text& APath) {
  return QueryPath([&](wchar_t* ABuffer, DWORD ASize) {
    return ::GetFullPathNameW(win32::Wide(APath), ASize, ABuffer, nullptr);
  });
}

Text NoSuchFileText() { return win32::SysErrorMessage(ERROR_FILE_NOT_FOUND); }

Text ShortPathName(const Text& APath) {
  return QueryPath([&](wchar_t* ABuffer, DWORD ASize) {
    return ::GetShortPathNameW(win32::Wide(APath), ABuffer, ASize);
  });
}

}  // namespace platform

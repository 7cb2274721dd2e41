#pragma once
// The one place that includes <windows.h>. Wide-character APIs only; Text
// is UTF-16 like WCHAR, so conversions are casts.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <utility>

#include "core/Text.h"

namespace platform::win32 {

inline const wchar_t* Wide(const Text& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }
inline Text FromWide(const wchar_t* AText) { return Text(reinterpret_cast<const char16_t*>(AText)); }
inline Text FromWide(const wchar_t* AText, size_t ALength) {
  return Text(reinterpret_cast<const char16_t*>(AText), ALength);
}

// The system's text for an error code, without the trailing line end.
// The system's text for an error; AInsert fills its "%1" (a file's name)
// where the text has one.
Text SysErrorMessage(DWORD AError, const Text& AInsert = Text());

// A handle closed on scope exit.
class TScopedHandle {
 public:
  explicit TScopedHandle(HANDLE AHandle = nullptr) : FHandle(AHandle) {}
  ~TScopedHandle() {
    if (IsValid()) ::CloseHandle(FHandle);
  }
  TScopedHandle(const TScopedHandle&) = delete;
  TScopedHandle& operator=(const TScopedHandle&) = delete;
  HANDLE Get() const { return FHandle; }
  bool IsValid() const { return FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE; }
  // Hands the handle on, to be closed by whoever takes it.
  HANDLE Release() { return std::exchange(FHandle, nullptr); }

 private:
  HANDLE FHandle;
};

}  // namespace platform::win32

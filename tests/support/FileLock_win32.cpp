/*
 * Keeps an existing file open for writing until destruction; a failed open leaves the invalid
 * handle.
 */
#include "platform/win32/WindowsSupport.h"
#include "tests/support/FileLock.h"

namespace testing_support {

struct THeldForWriting::TState {
  HANDLE Handle = INVALID_HANDLE_VALUE;
};

THeldForWriting::THeldForWriting(const Text& APath) : FState(std::make_unique<TState>()) {
  // A reader that does not itself share writing is refused while this handle is open.
  FState->Handle = ::CreateFileW(platform::win32::Wide(APath), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
}

THeldForWriting::~THeldForWriting() {
  if (Held()) ::CloseHandle(FState->Handle);
}

bool THeldForWriting::Held() const { return FState->Handle != INVALID_HANDLE_VALUE; }

}  // namespace testing_support

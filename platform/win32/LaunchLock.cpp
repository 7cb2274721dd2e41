#include "platform/LaunchLock.h"

#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {

using win32::Wide;

// "Local\": the namespace of the user's own session, so that another user
// logged on beside them launches independently.
Text MutexName(const Text& AName) { return u"Local\\" + AName; }

// An abandoned mutex is handed on: its holder ended without letting go.
bool Acquired(DWORD AWaited) { return AWaited == WAIT_OBJECT_0 || AWaited == WAIT_ABANDONED; }

}  // namespace

struct TLaunchLock::TState {
  HANDLE Mutex = nullptr;
};

TLaunchLock::TLaunchLock(const Text& AName) : FState(std::make_unique<TState>()) {
  // Not inheritable, so a started program never keeps it.
  win32::TScopedHandle Mutex(::CreateMutexW(nullptr, FALSE, Wide(MutexName(AName))));
  if (!Mutex.IsValid()) return;
  DWORD Waited = ::WaitForSingleObject(Mutex.Get(), 0);
  if (Waited == WAIT_TIMEOUT) {
    // Another launch holds it, for as long as it takes.
    BeforeLaunchLockWait();
    Waited = ::WaitForSingleObject(Mutex.Get(), INFINITE);
  }
  if (Acquired(Waited)) FState->Mutex = Mutex.Release();
}

TLaunchLock::~TLaunchLock() {
  if (FState->Mutex == nullptr) return;
  ::ReleaseMutex(FState->Mutex);
  ::CloseHandle(FState->Mutex);
}

bool TLaunchLock::Held() const { return FState->Mutex != nullptr; }

bool LaunchLockBusy(const Text& AName) {
  // Opened, not created: no mutex means no launch holds it.
  const win32::TScopedHandle Mutex(::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, Wide(MutexName(AName))));
  if (!Mutex.IsValid()) return false;
  const DWORD Waited = ::WaitForSingleObject(Mutex.Get(), 0);
  if (!Acquired(Waited)) return Waited == WAIT_TIMEOUT;
  ::ReleaseMutex(Mutex.Get());
  return false;
}

}  // namespace platform

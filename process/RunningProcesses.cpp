/*
 * Takes snapshots of the running processes or of one process's modules, and ends a listed process
 * by request or by force. A refresh gets ids or module addresses from the platform services, opens
 * a handle just for the listing and turns what it finds into entries. Callers then work by index:
 * the index leads to an entry, the entry's id to a new handle with rights for ending, and that
 * handle to a close request or a kill. A successful end or kill rebuilds the process list, so
 * indexes and entry pointers taken earlier no longer hold.
 */
#include "process/RunningProcesses.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/HexDigits.h"
#include "platform/PathText.h"
#include "platform/Versions.h"

namespace {

// Id and module buffers have 1025 slots, not 1024.
constexpr uint32_t IdSlots = 1025;
// Characters, the terminator included.
constexpr uint32_t NameBufferSize = 260;
// Where windows can be seen, this is spent in slices of WindowLookMilliseconds: 5000 / 100 makes
// 50 quiet slices before giving up.
constexpr uint32_t CloseWaitMilliseconds = 5000;
// How often a closing process's windows are looked at.
constexpr uint32_t WindowLookMilliseconds = 100;
constexpr uint32_t KilledExitCode = 0;
const Text SystemName = u"[System]";

// A process handle closed on scope exit.
class TOpenedProcess {
 public:
  explicit TOpenedProcess(platform::TProcessHandle AHandle) : FHandle(AHandle) {}
  ~TOpenedProcess() {
    // Zero stands for a failed open, so there is nothing to close.
    if (FHandle != 0) platform::Services().CloseProcess(FHandle);
  }
  // A copy would close the same handle a second time.
  TOpenedProcess(const TOpenedProcess&) = delete;
  TOpenedProcess& operator=(const TOpenedProcess&) = delete;
  platform::TProcessHandle Get() const { return FHandle; }

 private:
  platform::TProcessHandle FHandle;
};

// The file name of a module (0: the executable), or "[System]" with id 0.
std::unique_ptr<TProcessEntry> EntryFor(platform::TProcessHandle AProcess, uintptr_t AModule, uintptr_t AId) {
  char16_t Name[NameBufferSize] = {};
  // An unreadable name drops the id as well: the entry gets 0, and ProcessHandle then refuses to
  // open it for ending.
  if (!platform::Services().ReadModuleFileName(AProcess, AModule, Name, NameBufferSize))
    return TProcessEntry::CreateEntry(0, SystemName);
  // Text reads up to a terminator, so one is forced into the last slot in case the name filled the
  // buffer.
  Name[NameBufferSize - 1] = u'\0';
  return TProcessEntry::CreateEntry(AId, Text(Name));
}

// Fills four digits from the right, lowest four bits first: 0x0409 yields 9, 0, 4, 0 and so
// "0409". The leading zeros matter, because the version block's keys have a fixed width.
Text Hex4(uint16_t AValue) {
  Text Result(4, u'0');
  for (int I = 3; I >= 0; --I, AValue >>= 4) Result[static_cast<size_t>(I)] = UpperHexDigit(AValue);
  return Result;
}

// The value under the first translation record of the version block only.
Text QueryTranslatedValue(const void* ABlock, const Text& AValueName) {
  const void* Translation = nullptr;
  uint32_t Length = 0;
  // Two 16-bit words are read below, so a record shorter than four bytes is refused.
  if (!platform::QueryVersionValue(ABlock, u"\\VarFileInfo\\Translation", Translation, Length) || Length < 4)
    return Text();
  const auto* Words = static_cast<const uint16_t*>(Translation);
  // Language first, then code page: the words 0x0409 and 0x04B0 make the key "040904B0".
  const Text SubBlock = u"\\StringFileInfo\\" + Hex4(Words[0]) + Hex4(Words[1]) + u"\\" + AValueName;
  const void* Value = nullptr;
  if (!platform::QueryVersionValue(ABlock, SubBlock, Value, Length) || Value == nullptr) return Text();
  return Text(static_cast<const char16_t*>(Value));
}

// A failure at any step gives an empty text, which GetProcessDescription answers with the file
// name.
Text ReadVersionValue(const Text& AFilename, const Text& AValueName) {
  uint32_t Handle = 0;
  const uint32_t Size = platform::VersionBlockSize(AFilename, Handle);
  if (Size == 0) return Text();
  std::vector<uint8_t> Block(Size);
  if (!platform::ReadVersionBlock(AFilename, Handle, Size, Block.data())) return Text();
  return QueryTranslatedValue(Block.data(), AValueName);
}

// Windows that cannot be listed count as showing nothing new, so the limited wait goes on.
bool ShowsNewWindow(const std::optional<std::vector<uintptr_t>>& AWindows, const std::vector<uintptr_t>& ABefore) {
  if (!AWindows) return false;
  for (const uintptr_t Window : *AWindows)
    if (std::find(ABefore.begin(), ABefore.end(), Window) == ABefore.end()) return true;
  return false;
}

// The wait after a close request, for a process whose windows can be seen
// (ABefore: those it showed before the request). A window it did not show
// before means it asks its user, who may take their time: the wait has no
// limit while one shows. Once none shows, a process that still runs has the
// whole wait again to end (saving, say), and is then taken as kept.
TEndOutcome WaitForEndOrAnswer(platform::TSystemServices& AServices, platform::TProcessHandle AProcess,
                               uint32_t AProcessId, const std::vector<uintptr_t>& ABefore) {
  // Stays true once a new window was seen, so a later timeout or failed wait is reported as
  // KeptByUser and not as NotEnded.
  bool Asked = false;
  // Since the request, or since the last window that asked closed.
  uint32_t Waited = 0;
  for (;;) {
    // Looked at before the limit is checked, so a window that appears during the last slice still
    // resets the wait.
    const bool Asking = ShowsNewWindow(AServices.VisibleWindows(AProcessId), ABefore);
    if (Asking) {
      Asked = true;
      Waited = 0;
    } else if (Waited >= CloseWaitMilliseconds) {
      return Asked ? TEndOutcome::KeptByUser : TEndOutcome::NotEnded;
    }
    switch (AServices.WaitForProcess(AProcess, WindowLookMilliseconds)) {
      case platform::TWaitResult::Ended:
        return TEndOutcome::Ended;
      case platform::TWaitResult::Failed:
        return Asked ? TEndOutcome::KeptByUser : TEndOutcome::NotEnded;
      case platform::TWaitResult::TimedOut:
        // Time spent with a question open does not count towards the limit.
        if (!Asking) Waited += WindowLookMilliseconds;
        break;
    }
  }
}

}  // namespace

std::unique_ptr<TProcessEntry> TProcessEntry::CreateEntry(uintptr_t AProcID, const Text& AFilename) {
  auto Entry = std::make_unique<TProcessEntry>();
  Entry->ProcessID = AProcID;
  Entry->Filename = AFilename;
  return Entry;
}

TRunningModules::TRunningModules(uint32_t AProcessId) : FProcessID(AProcessId) { Refresh(); }

// The old entries go first, so a process that cannot be opened or enumerated leaves an empty list,
// not a stale one.
void TRunningModules::Refresh() {
  ClearEntries();
  platform::TSystemServices& Services = platform::Services();
  const TOpenedProcess Process(Services.OpenProcess(platform::TProcessAccess::List, FProcessID, Text()));
  uintptr_t Modules[IdSlots] = {};
  uint32_t Needed = 0;
  if (Process.Get() == 0 || !Services.EnumProcessModules(Process.Get(), Modules, sizeof Modules, Needed)) return;
  // Only the handles that fit in the buffer are read.
  const uint32_t Listed = std::min<uint32_t>(Needed / sizeof(uintptr_t), IdSlots);
  for (uint32_t I = 0; I < Listed; ++I)
    if (Modules[I] != 0) FModuleList.push_back(EntryFor(Process.Get(), Modules[I], Modules[I]));
}

TProcessEntry* TRunningModules::ModuleList(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FModuleList[static_cast<size_t>(AIndex)].get() : nullptr;
}

TRunningProcesses::TRunningProcesses() { Refresh(); }

void TRunningProcesses::ClearEntries() {
  FProcessList.clear();
  FModules.clear();
}

void TRunningProcesses::Refresh() {
  ClearEntries();
  platform::TSystemServices& Services = platform::Services();
  uint32_t Ids[IdSlots] = {};
  uint32_t Returned = 0;
  if (!Services.EnumProcesses(Ids, sizeof Ids, Returned)) return;
  // Returned counts bytes, four to an id: 4100 bytes are 1025 ids, the most the buffer holds.
  const uint32_t Listed = std::min<uint32_t>(Returned / 4, IdSlots);
  for (uint32_t I = 0; I < Listed; ++I) {
    // Id 0 marks an entry that cannot be ended, so no process is listed under it.
    if (Ids[I] == 0) continue;
    const TOpenedProcess Process(Services.OpenProcess(platform::TProcessAccess::List, Ids[I], Text()));
    // A process that cannot be opened is left out, while one that opens but hides its name stays
    // as "[System]". Positions in the list therefore need not match positions in Ids.
    if (Process.Get() == 0) continue;
    FProcessList.push_back(EntryFor(Process.Get(), 0, Ids[I]));
  }
}

TProcessEntry* TRunningProcesses::ProcessList(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FProcessList[static_cast<size_t>(AIndex)].get() : nullptr;
}

TRunningModules* TRunningProcesses::ModulesList(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < static_cast<int32_t>(FModules.size()) ? FModules[static_cast<size_t>(AIndex)].get()
                                                                        : nullptr;
}

platform::TProcessHandle TRunningProcesses::ProcessHandle(int32_t AIndex) const {
  const TProcessEntry* Entry = ProcessList(AIndex);
  if (Entry == nullptr || Entry->ProcessID == 0) return 0;
  // The snapshot keeps no handles, so the id is opened anew on each call.
  return platform::Services().OpenProcess(platform::TProcessAccess::End, static_cast<uint32_t>(Entry->ProcessID),
                                          Entry->Filename);
}

Text TRunningProcesses::GetProcessDescription(int32_t AIndex) const {
  const TProcessEntry* Entry = ProcessList(AIndex);
  if (Entry == nullptr) return Text();
  const Text Description = ReadVersionValue(Entry->Filename, u"FileDescription");
  return Description.empty() ? platform::ExtractFileName(Entry->Filename) : Description;
}

bool TRunningProcesses::EndProcess(int32_t AIndex) { return EndProcessWithOutcome(AIndex) == TEndOutcome::Ended; }

TEndOutcome TRunningProcesses::EndProcessWithOutcome(int32_t AIndex) {
  const TOpenedProcess Process(ProcessHandle(AIndex));
  if (Process.Get() == 0) return TEndOutcome::NotEnded;
  platform::TSystemServices& Services = platform::Services();
  // A nonzero handle comes only from an entry in range, so the pointer needs no check here.
  const auto Id = static_cast<uint32_t>(ProcessList(AIndex)->ProcessID);
  // Taken before the request: a question box opened in reply would otherwise pass for an old
  // window, and the wait would run out on the user.
  const std::optional<std::vector<uintptr_t>> Before = Services.VisibleWindows(Id);
  Services.RequestClose(Process.Get(), Id);
  // Where windows cannot be seen, a question cannot be told from silence: one wait of five seconds
  // decides, and KeptByUser never comes out.
  const TEndOutcome Outcome =
      Before ? WaitForEndOrAnswer(Services, Process.Get(), Id, *Before)
      : Services.WaitForProcess(Process.Get(), CloseWaitMilliseconds) == platform::TWaitResult::Ended
          ? TEndOutcome::Ended
          : TEndOutcome::NotEnded;
  // After the other outcomes the list is untouched, and the caller's index still means the same
  // entry.
  if (Outcome == TEndOutcome::Ended) Refresh();
  return Outcome;
}

bool TRunningProcesses::KillProcess(int32_t AIndex) {
  const TOpenedProcess Process(ProcessHandle(AIndex));
  // A refused kill leaves the snapshot and its indexes as they were.
  if (Process.Get() == 0 || !platform::Services().KillProcess(Process.Get(), KilledExitCode)) return false;
  Refresh();
  return true;
}

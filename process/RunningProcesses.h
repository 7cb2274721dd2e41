#pragma once
// Snapshots of the running processes and of one process's modules, process
// descriptions, and ending a process politely or by force. A snapshot is a
// plain list that changes only when it is rebuilt; rebuilding destroys every
// entry handed out before.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Text.h"
#include "platform/Services.h"

// One process (its id) or one module (its load address), and its file.
class TProcessEntry {
 public:
  // Process id, or module handle; 0 in a "[System]" entry.
  uintptr_t ProcessID = 0;
  // Full path of the executable or module file; "[System]" when unreadable.
  Text Filename;

  static std::unique_ptr<TProcessEntry> CreateEntry(uintptr_t AProcID, const Text& AFilename);
};

class TRunningModules {
 public:
  explicit TRunningModules(uint32_t AProcessId);
  virtual ~TRunningModules() = default;

  void Refresh();
  int32_t Count() const { return static_cast<int32_t>(FModuleList.size()); }
  // Null out of range.
  TProcessEntry* ModuleList(int32_t AIndex) const;

 private:
  void ClearEntries() { FModuleList.clear(); }

  uint32_t FProcessID;
  std::vector<std::unique_ptr<TProcessEntry>> FModuleList;
};

// How a polite end came out.
enum class TEndOutcome {
  Ended,       // the process ended; the snapshot has been rebuilt
  NotEnded,    // it could not be opened, or it showed nothing new and did not end within the wait
  KeptByUser,  // it asked its user in a window of its own, and runs on once that window closed
};

class TRunningProcesses {
 public:
  // Takes the first snapshot.
  TRunningProcesses();
  virtual ~TRunningProcesses() = default;

  void Refresh();
  int32_t Count() const { return static_cast<int32_t>(FProcessList.size()); }
  // Null out of range.
  TProcessEntry* ProcessList(int32_t AIndex) const;
  // Nothing fills the module lists: always null.
  TRunningModules* ModulesList(int32_t AIndex) const;
  // A new handle with the rights for ending, which the caller closes with
  // the services' CloseProcess; 0 out of range or when it cannot be opened.
  platform::TProcessHandle ProcessHandle(int32_t AIndex) const;
  // The "FileDescription" of the executable's version resource, else its
  // file name; empty out of range.
  Text GetProcessDescription(int32_t AIndex) const;
  // Asks the process's windows to close and waits up to 5 seconds; true when
  // it ended, and the snapshot has then been rebuilt. A process that answers
  // the request with a window of its own ("Save changes?") is asking its
  // user: it is waited for while that window shows, and then up to 5 seconds
  // again.
  bool EndProcess(int32_t AIndex);
  // EndProcess, telling a process its user kept from one that did not end.
  TEndOutcome EndProcessWithOutcome(int32_t AIndex);
  // Terminates the process with exit code 0; true when accepted, and the
  // snapshot has then been rebuilt.
  bool KillProcess(int32_t AIndex);

 private:
  void ClearEntries();

  std::vector<std::unique_ptr<TProcessEntry>> FProcessList;
  std::vector<std::unique_ptr<TRunningModules>> FModules;
};

#pragma once
// Services with visible effects (dialogs, starting programs, waiting). They
// sit behind an interface so that unit tests put a fake in place; the
// program and the end-to-end tests use the real one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Text.h"

namespace platform {

enum class TMsgDlgType { Information, Confirmation, Error };

enum TMsgDlgButton : unsigned { mbOK = 1, mbYes = 2, mbNo = 4 };
using TMsgDlgButtons = unsigned;

// Results of a message dialog, by the button pressed.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// What the launcher gives a program it starts. Windows takes the whole
// command line; elsewhere the program gets argv [Executable, OpenArgument].
struct TProgramStart {
  Text Executable;
  Text CommandLine;
  Text OpenArgument;
  Text CurrentFolder;
};

// Whether a start went ahead; when it did not, the system's reason.
struct TStartResult {
  bool Started = false;
  Text Reason;
};

// A program run to its end, for its exit code and what it wrote.
struct TProgramRun {
  // A full path: nothing is looked up.
  Text Executable;
  // The arguments after the program's own name, each passed as it is.
  std::vector<Text> Arguments;
  // NAME=value entries set on top of the caller's environment.
  std::vector<Text> Environment;
  // Linux: standard input a pipe nobody writes to, whose other end only
  // this process holds; the program reads its end when this process ends,
  // however that ends. Otherwise it is empty.
  bool InputEndsWithCaller = false;
};

struct TRunResult {
  bool Started = false;
  // Why it did not start.
  Text Reason;
  int ExitCode = -1;
  // What it wrote to its standard output and error, as bytes.
  std::string Output;
  std::string ErrorOutput;
};

// A process opened through the services; 0 is none.
using TProcessHandle = uintptr_t;

// A program created but held before it runs anything of its own; it runs
// once released and never when abandoned. Process 0: nothing is held.
struct THeldProgram {
  TProcessHandle Process = 0;
  // What lets it run (Windows: its first thread).
  uintptr_t Thread = 0;
  // What ends it should the launcher end while it is held (Windows: a job
  // that kills it when its last handle closes); 0 where there is none.
  uintptr_t Job = 0;
  uint32_t ProcessId = 0;
};

// What a process is opened for: listing (its name and modules) or ending it.
enum class TProcessAccess { List, End };

enum class TWaitResult { Ended, TimedOut, Failed };

// How long a started program is watched before it counts as running: a
// program the loader refuses ends within it, and a console program never
// waits for input. Windows watches longer where its own start was slow.
constexpr uint32_t StartWaitMilliseconds = 1500;

class TSystemServices {
 public:
  virtual ~TSystemServices() = default;

  // A modal box, centred on the screen when AX and AY are -1; returns the
  // pressed button's result. The confirmation form has Yes as its default
  // button, and Escape answers No.
  virtual int MessageDialog(const Text& AMessage, TMsgDlgType AKind, TMsgDlgButtons AButtons,
                            int32_t AHelpContext, int32_t AX, int32_t AY,
                            const Text& AHelpFile) = 0;
  // The process-wide hour-glass cursor.
  virtual void SetBusyCursor() = 0;
  // Whether the system would run the program file, found out without
  // running it (ProgramFormat.h): false with the system's reason.
  virtual TStartResult CheckProgram(const Text& AProgram) = 0;
  // Starts the program and sees it start: returns once it runs (waits for
  // input, or is still alive after StartWaitMilliseconds) or has ended. One
  // that ended with the system loader's failure (a library it needs is
  // missing, say) never ran: the result says it did not start, and why.
  // Any other end is a program that ran.
  virtual TStartResult StartProgram(const TProgramStart& AStart) = 0;
  // The start in two halves: the system creates the program, so that a
  // start it refuses is known before anything else is done, and holds it
  // until ReleaseProgram or AbandonProgram. Where the system cannot hold a
  // program (Linux), nothing is created and AHeld stays empty: StartProgram
  // starts it once the launch goes ahead.
  virtual TStartResult HoldProgram(const TProgramStart& AStart, THeldProgram& AHeld) = 0;
  // Lets the held program run and sees it start, as StartProgram does; when
  // it cannot run, the program is ended and the result says why.
  virtual TStartResult ReleaseProgram(const THeldProgram& AHeld) = 0;
  // Ends the held program before it ran, and waits a while for it to go.
  virtual void AbandonProgram(const THeldProgram& AHeld) = 0;
  // Runs the program with standard input empty, in a session of its own,
  // and waits for it to end. Its output is read until it ends, not until
  // the pipes close: programs it started may hold them open. On Linux it is
  // killed when the thread that runs it ends, however that ends: a caller
  // killed while it waits leaves nothing behind that nobody waits for.
  virtual TRunResult RunToEnd(const TProgramRun& ARun) = 0;
  // The report of an error nothing handled: "Application Error", the
  // error's kind and its message.
  virtual void ReportApplicationError(const Text& AKind, const Text& AMessage) = 0;
  virtual void Sleep(uint32_t AMilliseconds) = 0;

  // System values, with the contracts of the Windows calls of the same
  // names. The Windows folder: the length written without its terminator,
  // 0 on failure, or the size needed (at least ASize) when it does not fit.
  virtual uint32_t ReadWindowsFolder(char16_t* ABuffer, uint32_t ASize) = 0;
  // The login name and the computer's name: false when the name and its
  // terminator do not fit in ASize characters, or on failure.
  virtual bool ReadLoginName(char16_t* ABuffer, uint32_t ASize) = 0;
  virtual bool ReadComputerName(char16_t* ABuffer, uint32_t ASize) = 0;

  // Processes, with the contracts of the Windows process-status calls.
  // Fills AIds with up to ASizeBytes / 4 process ids; ABytesReturned is the
  // number of bytes filled. False on failure.
  virtual bool EnumProcesses(uint32_t* AIds, uint32_t ASizeBytes, uint32_t& ABytesReturned) = 0;
  // 0 when the process cannot be opened. For ending, AExpectedExecutable is
  // the path the process was listed with: where process ids are recycled
  // quickly, a process running something else is not opened.
  virtual TProcessHandle OpenProcess(TProcessAccess AAccess, uint32_t AProcessId,
                                     const Text& AExpectedExecutable) = 0;
  virtual void CloseProcess(TProcessHandle AProcess) = 0;
  // Fills AModules with up to ASizeBytes / sizeof(uintptr_t) module handles
  // (load addresses); ABytesNeeded is what all of them need.
  virtual bool EnumProcessModules(TProcessHandle AProcess, uintptr_t* AModules, uint32_t ASizeBytes,
                                  uint32_t& ABytesNeeded) = 0;
  // The file of a module (0: the process's executable), zero-terminated in
  // ASize characters. False on failure.
  virtual bool ReadModuleFileName(TProcessHandle AProcess, uintptr_t AModule, char16_t* ABuffer,
                                  uint32_t ASize) = 0;
  // Asks the process to close: each of its top-level windows is brought to
  // the top and sent a close request (SIGTERM on Linux). Does not wait.
  virtual void RequestClose(TProcessHandle AProcess, uint32_t AProcessId) = 0;
  virtual TWaitResult WaitForProcess(TProcessHandle AProcess, uint32_t AMilliseconds) = 0;
  // The process's visible top-level windows (its own boxes among them), as
  // numbers that stay the same while a window lives. Nothing where the
  // launcher cannot see a program's windows (Linux): a program there never
  // asks its user anything the launcher could tell.
  virtual std::optional<std::vector<uintptr_t>> VisibleWindows(uint32_t AProcessId) = 0;
  // Ends the process at once with that exit code; true when accepted.
  virtual bool KillProcess(TProcessHandle AProcess, uint32_t AExitCode) = 0;
};

// The services in force: the system's own unless a TScopedServices is alive.
TSystemServices& Services();

// The system's own services for this platform.
std::unique_ptr<TSystemServices> CreateSystemServices();

class TScopedServices {
 public:
  explicit TScopedServices(TSystemServices& AServices);
  ~TScopedServices();
  TScopedServices(const TScopedServices&) = delete;
  TScopedServices& operator=(const TScopedServices&) = delete;

 private:
  TSystemServices* FPrevious;
};

}  // namespace platform

#pragma once
// Starting a program for a test, with its arguments, environment, folder and
// standard streams given: posix_spawn on Linux, CreateProcessW on Windows.
// Nothing else in tests/ calls either; a test that starts a program does it
// through here (or through TChildProcess, which does), so that every start
// is set up, and fails, one way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Where one of the started program's standard streams comes from: ours as
// it is, a file opened by name, or one of our open ends. Texts are the
// system's own bytes on Linux and UTF-8 on Windows.
struct TStreamSource {
  enum class TKind { Ours, File, End };
  TKind Kind = TKind::Ours;
  std::string File;
  // open(2)'s flags: O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT and
  // O_TRUNC as Windows knows them too; on Linux any flag.
  int Flags = 0;
  // A descriptor on Linux, a HANDLE (which the program inherits) on Windows.
  intptr_t End = 0;
};
TStreamSource OpenedFile(std::string AFile, int AFlags);
// Linux: set up after the streams before it, so SameAs(STDIN_FILENO) as
// the output is whatever the input became.
inline TStreamSource SameAs(int ADescriptor) { return {TStreamSource::TKind::End, std::string(), 0, ADescriptor}; }
// Windows: one of our handles.
inline TStreamSource SameAs(void* AHandle) {
  return {TStreamSource::TKind::End, std::string(), 0, reinterpret_cast<intptr_t>(AHandle)};
}

struct TSpawnRequest {
  // The program first: its path, or on Linux with SearchPath a name looked
  // for on the PATH (Windows looks for a name without a folder the system's
  // way). Windows joins them into a command line that the C run-time's
  // split reads back as these arguments.
  std::vector<std::string> Arguments;
  bool SearchPath = false;
  // Windows: the command line as it is, in place of one made of the
  // arguments, for a program that splits its command line its own way (the
  // launcher and its tools, as the shell starts them with "%1"; an
  // installer, whose /D= comes last and unquoted).
  std::string CommandLine;
  // "NAME=value" lines, the whole environment; empty: ours.
  std::vector<std::string> Environment;
  // Empty: ours.
  std::string Folder;
  // Set up in this order, so that on Linux a later one may be the same as
  // an earlier. Windows: any of them not ours and the program inherits our
  // inheritable handles.
  TStreamSource Input, Output, Error;
  // Linux: leader of a session of its own, as a terminal starts a command.
  bool NewSession = false;
  // Windows: made but held before it runs anything, until its thread is
  // resumed (to put it in a job first, say).
  bool Suspended = false;
  // Windows: a console program gets no console window of its own.
  bool NoConsoleWindow = false;
};

// A start, as the system reports it.
struct TSpawned {
  bool Started = false;
  uint32_t Id = 0;
  // Windows: the process and its first thread, the caller's to close
  // (HANDLEs); none on Linux, where the caller waits for Id.
  void* Process = nullptr;
  void* Thread = nullptr;
  // Why it did not start: errno on Linux, GetLastError() on Windows.
  uint32_t Error = 0;

  // Linux: the pid_t to wait for, -1 when it did not start.
  int Pid() const { return Started ? static_cast<int>(Id) : -1; }
};

// Starts the program; a request that asks for what this system does not
// have (a Linux session, a Windows command line or a held start elsewhere)
// starts nothing.
TSpawned SpawnProgram(const TSpawnRequest& ARequest);

// Our environment without the lines of ANames (Windows: names in any case).
std::vector<std::string> EnvironmentWithout(const std::vector<std::string_view>& ANames);

}  // namespace testing_support

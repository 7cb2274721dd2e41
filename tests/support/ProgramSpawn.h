#pragma once
// Linux: starting a program for a test, as the system's posix_spawn does it,
// with its arguments, environment, folder and standard streams given.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Where one of the started program's standard streams comes from: a file
// opened by name, one of our descriptors, or (neither) ours as it is.
struct TStreamSource {
  std::string File;
  int Flags = 0;
  int Descriptor = -1;
};
TStreamSource OpenedFile(std::string AFile, int AFlags);
TStreamSource SameAs(int ADescriptor);

struct TSpawnRequest {
  // The program first: its path, or a name looked for on the PATH.
  std::vector<std::string> Arguments;
  bool SearchPath = false;
  // "NAME=value" lines, the whole environment.
  std::vector<std::string> Environment;
  // Empty: ours.
  std::string Folder;
  // Leader of a session of its own, as a terminal starts a command.
  bool NewSession = false;
  // Set up in this order, so a later one may be the same as an earlier.
  TStreamSource Input, Output, Error;
};

// The program's process id; -1 when it could not be started.
pid_t SpawnProgram(const TSpawnRequest& ARequest);

// Our environment without the lines of ANames.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string_view>& ANames);

}  // namespace testing_support

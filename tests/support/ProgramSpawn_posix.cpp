/*
 * Starts a program through posix_spawn and filters the current environment. SpawnProgram turns the
 * request's strings into pointer lists, its streams and folder into file actions and its session
 * choice into an attribute. It returns without waiting, so the caller has to reap the child.
 */
#include "tests/support/ProgramSpawn.h"

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace {

// The zero-ended pointer list posix_spawn takes, into AItems.
std::vector<char*> PointerList(std::vector<std::string>& AItems) {
  // The pointers lead into the strings of AItems, which must stay alive and unchanged while the
  // list is used.
  std::vector<char*> Result;
  for (std::string& Item : AItems) Result.push_back(Item.data());
  Result.push_back(nullptr);
  return Result;
}

void AddStream(posix_spawn_file_actions_t& AActions, int ATarget, const TStreamSource& ASource) {
  // A file name wins over a descriptor; with neither, no action is added and the child inherits
  // the stream.
  if (!ASource.File.empty())
    ::posix_spawn_file_actions_addopen(&AActions, ATarget, ASource.File.c_str(), ASource.Flags, 0);
  else if (ASource.Descriptor >= 0)
    ::posix_spawn_file_actions_adddup2(&AActions, ASource.Descriptor, ATarget);
}

}  // namespace

TStreamSource OpenedFile(std::string AFile, int AFlags) { return {std::move(AFile), AFlags, -1}; }

TStreamSource SameAs(int ADescriptor) { return {std::string(), 0, ADescriptor}; }

pid_t SpawnProgram(const TSpawnRequest& ARequest) {
  if (ARequest.Arguments.empty()) return -1;
  // Copies, because the pointer lists need writable strings and the request is const.
  std::vector<std::string> Arguments = ARequest.Arguments;
  std::vector<std::string> Environment = ARequest.Environment;
  const std::vector<char*> Argv = PointerList(Arguments);
  const std::vector<char*> Envp = PointerList(Environment);

  posix_spawn_file_actions_t Actions;
  ::posix_spawn_file_actions_init(&Actions);
  AddStream(Actions, STDIN_FILENO, ARequest.Input);
  AddStream(Actions, STDOUT_FILENO, ARequest.Output);
  AddStream(Actions, STDERR_FILENO, ARequest.Error);
  // Added after the streams, so their relative file names are still resolved against our folder.
  if (!ARequest.Folder.empty()) ::posix_spawn_file_actions_addchdir_np(&Actions, ARequest.Folder.c_str());
  posix_spawnattr_t Attributes;
  ::posix_spawnattr_init(&Attributes);
  if (ARequest.NewSession) ::posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSID);

  pid_t Child = -1;
  const auto Spawn = ARequest.SearchPath ? ::posix_spawnp : ::posix_spawn;
  // Failure comes back as an error number, and Child may then hold anything, so it is set again.
  if (Spawn(&Child, Argv[0], &Actions, &Attributes, Argv.data(), Envp.data()) != 0) Child = -1;
  ::posix_spawnattr_destroy(&Attributes);
  ::posix_spawn_file_actions_destroy(&Actions);
  return Child;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string_view>& ANames) {
  std::vector<std::string> Result;
  for (char** Entry = environ; *Entry != nullptr; ++Entry) {
    const std::string_view Line = *Entry;
    bool Dropped = false;
    // The "=" must follow the name directly: PATH drops "PATH=/bin" but keeps "PATHEXT=x". The
    // size test keeps that index in range.
    for (const std::string_view Name : ANames)
      Dropped = Dropped || (Line.size() > Name.size() && Line.substr(0, Name.size()) == Name && Line[Name.size()] == '=');
    if (!Dropped) Result.emplace_back(Line);
  }
  return Result;
}

}  // namespace testing_support

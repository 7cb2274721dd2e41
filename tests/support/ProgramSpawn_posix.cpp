#include "tests/support/ProgramSpawn.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>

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
  if (ASource.Kind == TStreamSource::TKind::File)
    ::posix_spawn_file_actions_addopen(&AActions, ATarget, ASource.File.c_str(), ASource.Flags, 0666);
  else if (ASource.Kind == TStreamSource::TKind::End)
    ::posix_spawn_file_actions_adddup2(&AActions, static_cast<int>(ASource.End), ATarget);
}

}  // namespace

TStreamSource OpenedFile(std::string AFile, int AFlags) {
  return {TStreamSource::TKind::File, std::move(AFile), AFlags, 0};
}

TSpawned SpawnProgram(const TSpawnRequest& ARequest) {
  TSpawned Result;
  // A Windows command line or a held start has no meaning here.
  if (ARequest.Arguments.empty() || !ARequest.CommandLine.empty() || ARequest.Suspended) {
    Result.Error = EINVAL;
    return Result;
  }
  std::vector<std::string> Arguments = ARequest.Arguments;
  std::vector<std::string> Environment =
      ARequest.Environment.empty() ? EnvironmentWithout({}) : ARequest.Environment;
  const std::vector<char*> Argv = PointerList(Arguments);
  const std::vector<char*> Envp = PointerList(Environment);

  posix_spawn_file_actions_t Actions;
  ::posix_spawn_file_actions_init(&Actions);
  AddStream(Actions, STDIN_FILENO, ARequest.Input);
  AddStream(Actions, STDOUT_FILENO, ARequest.Output);
  AddStream(Actions, STDERR_FILENO, ARequest.Error);
  if (!ARequest.Folder.empty()) ::posix_spawn_file_actions_addchdir_np(&Actions, ARequest.Folder.c_str());
  posix_spawnattr_t Attributes;
  ::posix_spawnattr_init(&Attributes);
  if (ARequest.NewSession) ::posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSID);

  pid_t Child = -1;
  const auto Spawn = ARequest.SearchPath ? ::posix_spawnp : ::posix_spawn;
  const int Error = Spawn(&Child, Argv[0], &Actions, &Attributes, Argv.data(), Envp.data());
  ::posix_spawnattr_destroy(&Attributes);
  ::posix_spawn_file_actions_destroy(&Actions);
  Result.Started = Error == 0;
  Result.Error = static_cast<uint32_t>(Error);
  if (Result.Started) Result.Id = static_cast<uint32_t>(Child);
  return Result;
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

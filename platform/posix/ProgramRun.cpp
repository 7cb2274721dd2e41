#include "platform/posix/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/PosixSupport.h"

extern char** environ;

namespace platform::posix {

namespace {

// The caller's environment with the run's entries in place of any of the
// same name.
std::vector<std::string> EnvironmentFor(const std::vector<Text>& AEntries) {
  std::vector<std::string> Added;
  for (const Text& Entry : AEntries) Added.push_back(NativePath(Entry));
  const auto Replaced = [&](const std::string& ALine) {
    for (const std::string& Entry : Added) {
      const size_t Name = Entry.find('=') + 1;
      if (ALine.compare(0, Name, Entry, 0, Name) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> Result;
  for (char** Line = environ; *Line != nullptr; ++Line)
    if (!Replaced(*Line)) Result.push_back(*Line);
  Result.insert(Result.end(), Added.begin(), Added.end());
  return Result;
}

std::vector<char*> Pointers(std::vector<std::string>& AStrings) {
  std::vector<char*> Result;
  for (std::string& Each : AStrings) Result.push_back(Each.data());
  Result.push_back(nullptr);
  return Result;
}

// Appends what can be read now; false once the pipe is closed or failed.
bool ReadAvailable(int AFd, std::string& AInto) {
  char Buffer[4096];
  while (true) {
    const ssize_t Got = ::read(AFd, Buffer, sizeof Buffer);
    if (Got > 0) {
      AInto.append(Buffer, static_cast<size_t>(Got));
      continue;
    }
    if (Got < 0 && errno == EINTR) continue;
    return Got < 0 && errno == EAGAIN;
  }
}

TRunResult NotStarted(const Text& AReason) {
  TRunResult Result;
  Result.Reason = AReason;
  return Result;
}

}  // namespace

void InitOwnSessionAttributes(posix_spawnattr_t& AAttributes) {
  ::posix_spawnattr_init(&AAttributes);
  sigset_t NoSignals, AllSignals;
  ::sigemptyset(&NoSignals);
  ::sigfillset(&AllSignals);
  ::posix_spawnattr_setsigmask(&AAttributes, &NoSignals);
  ::posix_spawnattr_setsigdefault(&AAttributes, &AllSignals);
  ::posix_spawnattr_setflags(&AAttributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

TRunResult RunToEnd(const TProgramRun& ARun) {
  TRunResult Result;
  int Out[2], Err[2];
  if (::pipe2(Out, O_CLOEXEC | O_NONBLOCK) != 0) return NotStarted(ErrorText(errno));
  TScopedFd OutRead(Out[0]), OutWrite(Out[1]);
  if (::pipe2(Err, O_CLOEXEC | O_NONBLOCK) != 0) return NotStarted(ErrorText(errno));
  TScopedFd ErrRead(Err[0]), ErrWrite(Err[1]);

  posix_spawn_file_actions_t Actions;
  if (const int Error = ::posix_spawn_file_actions_init(&Actions); Error != 0) return NotStarted(ErrorText(Error));
  ::posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&Actions, OutWrite.Get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&Actions, ErrWrite.Get(), STDERR_FILENO);
  posix_spawnattr_t Attributes;
  InitOwnSessionAttributes(Attributes);

  std::vector<std::string> Args = {NativePath(ARun.Executable)};
  for (const Text& Argument : ARun.Arguments) Args.push_back(NativePath(Argument));
  std::vector<std::string> Environment = EnvironmentFor(ARun.Environment);
  pid_t Child;
  const int Error =
      ::posix_spawn(&Child, Args[0].c_str(), &Actions, &Attributes, Pointers(Args).data(), Pointers(Environment).data());
  ::posix_spawnattr_destroy(&Attributes);
  ::posix_spawn_file_actions_destroy(&Actions);
  if (Error != 0) return NotStarted(ErrorText(Error));
  Result.Started = true;
  // Only the child writes now: the pipes report its end of writing.
  ::close(OutWrite.Release());
  ::close(ErrWrite.Release());

  // The child's end is watched through a pidfd where the kernel has them;
  // without one, the wait is polled.
  const TScopedFd ChildFd(static_cast<int>(::syscall(SYS_pidfd_open, Child, 0)));
  bool OutOpen = true, ErrOpen = true;
  int Status = 0;
  while (true) {
    std::vector<pollfd> Watched;
    if (OutOpen) Watched.push_back({OutRead.Get(), POLLIN, 0});
    if (ErrOpen) Watched.push_back({ErrRead.Get(), POLLIN, 0});
    if (ChildFd.Get() >= 0) Watched.push_back({ChildFd.Get(), POLLIN, 0});
    ::poll(Watched.data(), Watched.size(), ChildFd.Get() >= 0 ? -1 : 20);
    if (OutOpen) OutOpen = ReadAvailable(OutRead.Get(), Result.Output);
    if (ErrOpen) ErrOpen = ReadAvailable(ErrRead.Get(), Result.ErrorOutput);
    const pid_t Ended = ::waitpid(Child, &Status, WNOHANG);
    if (Ended == Child || (Ended < 0 && errno != EINTR)) break;
  }
  // What it wrote before it ended is in the pipes now.
  if (OutOpen) ReadAvailable(OutRead.Get(), Result.Output);
  if (ErrOpen) ReadAvailable(ErrRead.Get(), Result.ErrorOutput);
  Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  return Result;
}

}  // namespace platform::posix

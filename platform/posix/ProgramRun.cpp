#include "platform/posix/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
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

// The child's side of StartTied, between fork and exec: only
// async-signal-safe calls. What InitOwnSessionAttributes gives a spawn, and
// the end of the thread that forked it ends it too. An exec that fails
// reports its errno on AReport.
[[noreturn]] void ExecTied(const char* AProgram, char* const* AArgs, char* const* AEnvironment, int AIn, int AOut,
                           int AErr, int AReport, pid_t AParent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent process ended before the line above: nobody waits.
  if (::getppid() != AParent) ::_exit(127);
  struct sigaction Default = {};
  Default.sa_handler = SIG_DFL;
  for (int Signal = 1; Signal < NSIG; ++Signal) ::sigaction(Signal, &Default, nullptr);
  int Error = 0;
  if (::setsid() < 0) Error = errno;
  const int Null = AIn >= 0 ? AIn : ::open("/dev/null", O_RDONLY);
  if (Null < 0) Error = errno;
  const auto Place = [&](int AFrom, int ATo) {
    if (Error != 0) return;
    // dup2 onto itself keeps close-on-exec.
    if (AFrom == ATo ? ::fcntl(ATo, F_SETFD, 0) < 0 : ::dup2(AFrom, ATo) < 0) Error = errno;
  };
  Place(Null, STDIN_FILENO);
  Place(AOut, STDOUT_FILENO);
  Place(AErr, STDERR_FILENO);
  if (Error == 0) {
    sigset_t NoSignals;
    ::sigemptyset(&NoSignals);
    ::sigprocmask(SIG_SETMASK, &NoSignals, nullptr);
    ::execve(AProgram, AArgs, AEnvironment);
    Error = errno;
  }
  while (::write(AReport, &Error, sizeof Error) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// Starts the program in a session of its own, tied to the calling thread:
// a run waited for to its end would otherwise outlive its waiter when that
// is killed (a hand-over's Windows launcher would go on asking with the
// Linux lock gone). The caller blocks until the child ends, so the thread
// lives as long as the child may. 0, or the errno of a start that failed.
int StartTied(pid_t& AChild, std::vector<std::string>& AArgs, std::vector<std::string>& AEnvironment, int AIn,
              int AOut, int AErr) {
  int Report[2];
  if (::pipe2(Report, O_CLOEXEC) != 0) return errno;
  TScopedFd ReportRead(Report[0]), ReportWrite(Report[1]);
  // Prepared before the fork: the child may not allocate.
  std::vector<char*> Args = Pointers(AArgs), Environment = Pointers(AEnvironment);
  const pid_t Parent = ::getpid();
  // No handler of ours runs in the child before it resets them.
  sigset_t AllSignals, Previous;
  ::sigfillset(&AllSignals);
  ::pthread_sigmask(SIG_SETMASK, &AllSignals, &Previous);
  const pid_t Child = ::fork();
  if (Child == 0)
    ExecTied(Args[0], Args.data(), Environment.data(), AIn, AOut, AErr, ReportWrite.Get(), Parent);
  const int ForkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &Previous, nullptr);
  if (Child < 0) return ForkError;
  ::close(ReportWrite.Release());
  int Error = 0;
  ssize_t Got;
  while ((Got = ::read(ReportRead.Get(), &Error, sizeof Error)) < 0 && errno == EINTR) {
  }
  if (Got == static_cast<ssize_t>(sizeof Error)) {
    while (::waitpid(Child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return Error;
  }
  AChild = Child;
  return 0;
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
  // The writing end stays here, unused, until this process ends.
  int In[2] = {-1, -1};
  if (ARun.InputEndsWithCaller && ::pipe2(In, O_CLOEXEC) != 0) return NotStarted(ErrorText(errno));
  TScopedFd InRead(In[0]), InWrite(In[1]);

  std::vector<std::string> Args = {NativePath(ARun.Executable)};
  for (const Text& Argument : ARun.Arguments) Args.push_back(NativePath(Argument));
  std::vector<std::string> Environment = EnvironmentFor(ARun.Environment);
  pid_t Child = 0;
  if (const int Error = StartTied(Child, Args, Environment, InRead.Get(), OutWrite.Get(), ErrWrite.Get()); Error != 0)
    return NotStarted(ErrorText(Error));
  Result.Started = true;
  // Only the child writes now: the pipes report its end of writing.
  ::close(OutWrite.Release());
  ::close(ErrWrite.Release());
  if (InRead.Get() >= 0) ::close(InRead.Release());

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

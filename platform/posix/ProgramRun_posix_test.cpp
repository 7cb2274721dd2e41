/*
 * Runs real programs through RunToEnd of the system services and checks what comes back: exit
 * code, both outputs, or the reason for a failed start. Where a test must watch or kill a process
 * the script leaves running, the script writes its id to a file in a temporary folder.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/Services.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"

namespace {

// Entries of AEnvironment are NAME=value and replace those of the same name; the rest of the
// test's environment is passed on.
platform::TRunResult Shell(const std::string& AScript, std::vector<Text> AEnvironment = {}) {
  platform::TProgramRun Run;
  Run.Executable = u"/bin/sh";
  Run.Arguments = {u"-c", Utf8ToText(AScript)};
  Run.Environment = std::move(AEnvironment);
  return platform::CreateSystemServices()->RunToEnd(Run);
}

}  // namespace

TEST(ProgramRunPosix, TheRunGivesItsExitCodeOutputAndErrorOutput) {
  // At the end of input read fails, so "got-input" is not printed; the semicolon lets exit 3 run
  // all the same.
  const platform::TRunResult Result =
      Shell("echo \"out $KAL_PROBE\"; echo err >&2; read LINE && echo got-input; exit 3", {u"KAL_PROBE=set here"});
  EXPECT_TRUE(Result.Started);
  EXPECT_EQ(Result.ExitCode, 3);
  EXPECT_EQ(Result.Output, "out set here\n");  // and nothing to read on its input
  EXPECT_EQ(Result.ErrorOutput, "err\n");
}

TEST(ProgramRunPosix, AProgramItLeavesBehindDoesNotHoldTheRun) {
  testing_support::TTempFolder Folder;
  const std::string PidFile = (Folder.Path() / "pid").string();
  // Without the end told by the program's own exit, this would wait for the
  // sleeper, which holds both pipes.
  const platform::TRunResult Result = Shell("sleep 600 & echo $! > '" + PidFile + "'; echo left");
  EXPECT_EQ(Result.ExitCode, 0);
  EXPECT_EQ(Result.Output, "left\n");
  ::kill(std::stoi(testing_support::ReadFileBytes(PidFile)), SIGKILL);
}

TEST(ProgramRunPosix, AProgramThatCannotStartSaysWhy) {
  platform::TProgramRun Run;
  Run.Executable = u"/nonexistent/program";
  const platform::TRunResult Result = platform::CreateSystemServices()->RunToEnd(Run);
  EXPECT_FALSE(Result.Started);
  // execve fails in the child, whose errno (ENOENT) comes back through a pipe and is turned into
  // this text.
  EXPECT_EQ(Result.Reason, u"No such file or directory");
}

// A launcher killed while it waits (SIGKILL included) takes the program it
// waits for along: nothing is left running that nobody waits for.
TEST(ProgramRunPosix, TheProgramEndsWithTheProcessThatWaitsForIt) {
  testing_support::TTempFolder Folder;
  const std::string PidFile = (Folder.Path() / "pid").string();
  const pid_t Waiter = ::fork();
  ASSERT_GE(Waiter, 0);
  if (Waiter == 0) {
    // The id is written under another name and then moved, so the file never appears half written.
    // exec keeps the shell's process id, so $$ is also the id of sleep.
    Shell("echo $$ > '" + PidFile + ".part' && mv '" + PidFile + ".part' '" + PidFile + "' && exec sleep 600");
    ::_exit(0);
  }
  ASSERT_TRUE(testing_support::WaitForFile(PidFile));
  const pid_t Program = std::stoi(testing_support::ReadFileBytes(PidFile));
  // The program is a grandchild, so waitpid cannot watch it here. A pidfd stays with this process
  // even if its id is reused, and polls readable once it ends.
  const int ProgramFd = static_cast<int>(::syscall(SYS_pidfd_open, Program, 0));
  ASSERT_GE(ProgramFd, 0) << "the program ended before the waiter was killed";
  ::kill(Waiter, SIGKILL);
  int Status = 0;
  ASSERT_EQ(::waitpid(Waiter, &Status, 0), Waiter);
  // Shows that the waiter was still waiting: had Shell returned, it would have exited with 0.
  EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
  pollfd Watched = {ProgramFd, POLLIN, 0};
  const int Ended = ::poll(&Watched, 1, static_cast<int>(testing_support::ProgramCeilingMilliseconds));
  EXPECT_EQ(Ended, 1) << "the program outlived the process that waited for it";
  if (Ended != 1) ::kill(Program, SIGKILL);
  ::close(ProgramFd);
}

TEST(ProgramRunPosix, AnInputThatEndsWithTheCallerIsAPipeNobodyWritesTo) {
  platform::TProgramRun Run;
  Run.Executable = u"/bin/sh";
  Run.Arguments = {u"-c", u"test -p /dev/stdin && echo pipe"};
  // RunToEnd keeps the pipe's writing end open while it waits. Without this flag the input is
  // /dev/null, which is no pipe, and nothing would be printed.
  Run.InputEndsWithCaller = true;
  const platform::TRunResult Result = platform::CreateSystemServices()->RunToEnd(Run);
  EXPECT_EQ(Result.Output, "pipe\n");
}

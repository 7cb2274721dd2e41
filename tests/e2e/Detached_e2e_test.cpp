// The suite program outlives the launcher and the terminal it was started
// from: the launcher runs in a terminal (a pseudo-terminal here) as a user
// would run it, the user answers Yes to the running-session question, and
// then the terminal goes away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/OwnProcess.h"
#include "tests/suite/SuiteRecord.h"
#include "tests/support/BuiltPrograms.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramSpawn.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::ToPath;
using testing_support::WriteFileBytes;

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto Ceiling = std::chrono::milliseconds(testing_support::ProgramCeilingMilliseconds);

// A pseudo-terminal standing in for the terminal window: the test holds the
// window's side, the launcher gets the other as its controlling terminal.
class TTerminal {
 public:
  TTerminal() {
    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (FMaster >= 0 && ::grantpt(FMaster) == 0 && ::unlockpt(FMaster) == 0) FName = ::ptsname(FMaster);
  }
  ~TTerminal() { Close(); }
  TTerminal(const TTerminal&) = delete;
  TTerminal& operator=(const TTerminal&) = delete;

  const std::string& Name() const { return FName; }
  void Type(const std::string& AText) const { (void)!::write(FMaster, AText.data(), AText.size()); }

  // Collects what the terminal shows until AText appears; false at the ceiling.
  bool ReadUntil(const std::string& AText) {
    const auto Deadline = TClock::now() + Ceiling;
    while (FShown.find(AText) == std::string::npos) {
      if (TClock::now() >= Deadline || !ReadSome()) return false;
    }
    return true;
  }

  // Keeps reading, so the launcher never blocks on a full terminal, until
  // the process ends; its exit status, or nothing at the ceiling.
  std::optional<int> WaitFor(pid_t AProcess) {
    const auto Deadline = TClock::now() + Ceiling;
    while (TClock::now() < Deadline) {
      int Status = 0;
      if (::waitpid(AProcess, &Status, WNOHANG) == AProcess) return Status;
      ReadSome();
    }
    return std::nullopt;
  }

  // Closing the window: the terminal hangs up.
  void Close() {
    if (FMaster >= 0) ::close(FMaster);
    FMaster = -1;
  }

  const std::string& Shown() const { return FShown; }

 private:
  bool ReadSome() {
    pollfd Poll{FMaster, POLLIN, 0};
    if (::poll(&Poll, 1, 50) < 0) return false;
    if ((Poll.revents & POLLIN) == 0) return true;
    char Buffer[1024];
    const ssize_t Got = ::read(FMaster, Buffer, sizeof Buffer);
    if (Got > 0) FShown.append(Buffer, static_cast<size_t>(Got));
    return Got > 0;
  }

  int FMaster = -1;
  std::string FName;
  std::string FShown;
};

// Starts AProgram as a shell in a terminal window starts a command: leader
// of a new session whose controlling terminal is ATerminal, which is also
// its input and output.
pid_t StartInTerminal(const TTerminal& ATerminal, const std::vector<std::string>& AArgs,
                      const fs::path& AFolder, const std::vector<std::string>& AExtraEnvironment) {
  testing_support::TSpawnRequest Spawn;
  Spawn.Arguments = AArgs;
  // No display: the question is asked in the terminal.
  Spawn.Environment = testing_support::EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY"});
  Spawn.Environment.insert(Spawn.Environment.end(), AExtraEnvironment.begin(), AExtraEnvironment.end());
  Spawn.Folder = AFolder.string();
  Spawn.NewSession = true;
  // Opened without O_NOCTTY by a session leader: it becomes the controlling terminal.
  Spawn.Input = testing_support::OpenedFile(ATerminal.Name(), O_RDWR);
  Spawn.Output = testing_support::SameAs(STDIN_FILENO);
  Spawn.Error = testing_support::SameAs(STDIN_FILENO);
  return testing_support::SpawnProgram(Spawn).Pid();
}

// Processes this test started or inherited, ended and reaped however the
// test ends.
class TReaped {
 public:
  TReaped() = default;
  ~TReaped() {
    for (const pid_t Each : FProcesses) {
      // Only a child not yet reaped: its id cannot have gone to another process.
      siginfo_t Info{};
      if (::waitid(P_PID, static_cast<id_t>(Each), &Info, WEXITED | WNOHANG | WNOWAIT) != 0) continue;
      ::kill(Each, SIGKILL);
      ::waitpid(Each, nullptr, 0);
    }
  }
  TReaped(const TReaped&) = delete;
  TReaped& operator=(const TReaped&) = delete;
  void Add(pid_t AProcess) { FProcesses.push_back(AProcess); }

 private:
  std::vector<pid_t> FProcesses;
};

std::map<std::string, std::string> ReadRecord(const fs::path& AFile) {
  return suite_record::Parse(testing_support::ReadFileBytes(AFile));
}

// Field AIndex (1-based) of /proc/PID/stat, counted after the name.
std::string StatField(pid_t AProcess, int AIndex) {
  std::string Stat = testing_support::ReadFileBytes("/proc/" + std::to_string(AProcess) + "/stat");
  std::istringstream Rest(Stat.substr(Stat.rfind(')') + 2));
  std::string Field;
  for (int I = 3; I <= AIndex; ++I) Rest >> Field;
  return Field;
}

}  // namespace

TEST(DetachedE2E, TheStartedProgramOutlivesTheLauncherAndItsTerminal) {
  // Programs orphaned by the launcher come to this test, which can then
  // tell how they ended.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  testing_support::TTempFolder Root;
  const fs::path Suite = Root.Path() / "suite";
  const fs::path Harbour = Root.Path() / "Projects" / "Harbour";
  fs::create_directories(Suite);
  fs::create_directories(Harbour);
  fs::create_directories(Root.Path() / "user");
  fs::create_directories(Root.Path() / "running");
  const fs::path Launcher = Suite / "Start_Kalventra";
  fs::copy_file(BuiltProgram("Start_Kalventra"), Launcher);
  fs::copy_file(BuiltProgram("SuiteHelper"), Suite / "KALVENTRA.EXE");
  WriteFileBytes(Suite / "Start_Kalventra.ini", "1030=" + (Suite / "KALVENTRA.EXE").string() + "\n");
  WriteFileBytes(Harbour / "DBID.BIN", std::string("\x06\x04\x00\x00", 4));

  // A session already running, which the user agrees to close.
  const fs::path Running = Root.Path() / "running" / "KALVENTRA.EXE";
  fs::copy_file(BuiltProgram("SessionHelper"), Running);
  testing_support::TChildProcess Session(Running, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Running));

  TTerminal Terminal;
  ASSERT_FALSE(Terminal.Name().empty());
  const pid_t LauncherProcess =
      StartInTerminal(Terminal, {Launcher.string(), Harbour.string()}, Root.Path(),
                      {"XDG_CONFIG_HOME=" + (Root.Path() / "user").string(), "KAL_SUITE_STAYS=1"});
  ASSERT_GT(LauncherProcess, 0);
  TReaped Leftovers;
  Leftovers.Add(LauncherProcess);
  ASSERT_TRUE(Terminal.ReadUntil("[Y/n] ")) << Terminal.Shown();
  EXPECT_NE(Terminal.Shown().find("\"kalventra.exe\" already running."), std::string::npos) << Terminal.Shown();
  Terminal.Type("y\n");
  const std::optional<int> LauncherStatus = Terminal.WaitFor(LauncherProcess);
  ASSERT_TRUE(LauncherStatus.has_value()) << "the launcher did not end";
  EXPECT_TRUE(WIFEXITED(*LauncherStatus) && WEXITSTATUS(*LauncherStatus) == 0) << *LauncherStatus;
  EXPECT_TRUE(Session.WaitForEnd(10000));

  const fs::path RecordFile = Suite / suite_record::FileName;
  const auto Deadline = TClock::now() + Ceiling;
  while (!fs::exists(RecordFile) && TClock::now() < Deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(RecordFile)) << "the suite program left no record: not started, or ended at once";
  const auto Record = ReadRecord(RecordFile);
  EXPECT_EQ(Record.at("arg1"), "/OPEN=" + Harbour.string());
  const pid_t Program = static_cast<pid_t>(std::stol(Record.at("pid")));
  Leftovers.Add(Program);

  // Its own session, without a controlling terminal, reading nothing of ours.
  EXPECT_EQ(::getsid(Program), Program);
  EXPECT_EQ(StatField(Program, 7), "0") << "controlling terminal";
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(Program) + "/fd/0"), "/dev/null");

  // The window closes. A hang-up, had it reached the program, is delivered
  // before the request to end that follows, so the way the program ended
  // tells which of the two ended it.
  Terminal.Close();
  ASSERT_EQ(::kill(Program, SIGTERM), 0) << "the suite program did not outlive its terminal";
  int Status = 0;
  const auto EndDeadline = TClock::now() + Ceiling;
  pid_t Reaped = 0;
  while ((Reaped = ::waitpid(Program, &Status, WNOHANG)) == 0 && TClock::now() < EndDeadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(Reaped, Program);
  ASSERT_TRUE(WIFSIGNALED(Status)) << Status;
  EXPECT_EQ(WTERMSIG(Status), SIGTERM) << "ended by signal " << WTERMSIG(Status);
}

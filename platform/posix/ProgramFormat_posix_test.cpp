#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "platform/ProgramFormat.h"
#include "tests/support/ProgramSpawn.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// The smallest i386 program: one loaded segment whose code is exit(0).
std::string I386ExitProgram(uint16_t AMachine = 3) {
  const auto Le = [](uint32_t AValue, int ABytes) {
    std::string Bytes;
    for (int I = 0; I < ABytes; ++I) Bytes += static_cast<char>((AValue >> (8 * I)) & 0xFF);
    return Bytes;
  };
  const std::string Code("\xB8\x01\x00\x00\x00\x31\xDB\xCD\x80", 9);  // mov eax,1; xor ebx,ebx; int 0x80
  const uint32_t Base = 0x08048000, Size = 52 + 32 + 9;
  std::string Elf = std::string("\x7f" "ELF\x01\x01\x01", 7) + std::string(9, '\0');
  Elf += Le(2, 2) + Le(AMachine, 2) + Le(1, 4) + Le(Base + 84, 4) + Le(52, 4) + Le(0, 4) + Le(0, 4);
  Elf += Le(52, 2) + Le(32, 2) + Le(1, 2) + Le(0, 2) + Le(0, 2) + Le(0, 2);
  Elf += Le(1, 4) + Le(0, 4) + Le(Base, 4) + Le(Base, 4) + Le(Size, 4) + Le(Size, 4) + Le(5, 4) + Le(0x1000, 4);
  return Elf + Code;
}

// Whether the kernel runs the file, found out by running it.
bool KernelRuns(const fs::path& AFile) {
  testing_support::TSpawnRequest Spawn;
  Spawn.Arguments = {AFile.string()};
  const pid_t Child = testing_support::SpawnProgram(Spawn).Pid();
  if (Child < 0) return false;
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  // A kernel that refuses the format fails the exec after the fork: 127.
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

}  // namespace

TEST(PosixProgramFormat, AProgramForAnotherMachineRunsWhereTheKernelRunsIt) {
  testing_support::TTempFolder Folder;
  const fs::path Program = Folder.Path() / "wine";
  testing_support::WriteFileBytes(Program, I386ExitProgram());
  fs::permissions(Program, fs::perms::owner_all);
  const bool Runs = KernelRuns(Program);
  Text Reason;
  EXPECT_EQ(platform::ProgramWouldStart(testing_support::ToText(Program), Reason), Runs) << TextToUtf8(Reason);
  EXPECT_EQ(Reason.empty(), Runs) << TextToUtf8(Reason);

  // The same for a machine no kernel runs.
  testing_support::WriteFileBytes(Program, I386ExitProgram(0x1234));
  Reason.clear();
  EXPECT_FALSE(platform::ProgramWouldStart(testing_support::ToText(Program), Reason));
  EXPECT_EQ(Reason, u"Exec format error");
}

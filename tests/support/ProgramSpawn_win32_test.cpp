// Starting a program on Windows, with the stand-in suite program, which
// records its raw command line, its folder and (with KAL_SUITE_STAYS in its
// environment) its process id beside itself.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/WindowsSupport.h"
// After <windows.h>, which it needs.
#include <shellapi.h>
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramSpawn.h"
#include "tests/support/SuiteProgramTest.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using platform::win32::TScopedHandle;
using testing_support::ToText;

namespace {

std::string Utf8(const fs::path& APath) { return TextToUtf8(ToText(APath)); }

class ProgramSpawn : public testing_support::TSuiteProgramTest {
 protected:
  // Its exit code once it ended; its handles closed.
  static std::optional<DWORD> WaitForEnd(const testing_support::TSpawned& AStarted) {
    TScopedHandle Process(AStarted.Process), Thread(AStarted.Thread);
    if (::WaitForSingleObject(Process.Get(), testing_support::ProgramCeilingMilliseconds) != WAIT_OBJECT_0)
      return std::nullopt;
    DWORD Code = 0;
    ::GetExitCodeProcess(Process.Get(), &Code);
    return Code;
  }

  static void End(const testing_support::TSpawned& AStarted) {
    ::TerminateProcess(AStarted.Process, 1);
    WaitForEnd(AStarted);
  }
};

// The system's own split of a command line, the C run-time's rules.
std::vector<std::string> SplitAsTheRunTimeDoes(const std::string& ALine) {
  const Text Line = Utf8ToText(ALine);
  int Count = 0;
  wchar_t** const Split = ::CommandLineToArgvW(platform::win32::Wide(Line), &Count);
  std::vector<std::string> Result;
  for (int I = 0; Split != nullptr && I < Count; ++I) Result.push_back(TextToUtf8(platform::win32::FromWide(Split[I])));
  ::LocalFree(Split);
  return Result;
}

}  // namespace

TEST_F(ProgramSpawn, TheArgumentsComeBackAsGivenFromTheRunTimesSplit) {
  testing_support::TSpawnRequest Spawn;
  Spawn.Arguments = {Utf8(Program),
                     "plain",
                     "two words",
                     "",
                     "a \"quoted\" word",
                     "\"",
                     "D:\\Projects\\Harbour\\",
                     "D:\\My Projects\\Harbour\\",
                     "back\\\\\"slashes\\\\",
                     "tab\there",
                     "\xC3\x84rger \xE2\x82\xAC"};
  Spawn.Folder = Utf8(Folder.Path() / "work here");
  const testing_support::TSpawned Started = SpawnProgram(Spawn);
  ASSERT_TRUE(Started.Started) << Started.Error;
  EXPECT_EQ(WaitForEnd(Started), 0u);
  const auto Lines = Received();
  ASSERT_TRUE(Lines.count("commandline")) << "nothing recorded";
  EXPECT_EQ(SplitAsTheRunTimeDoes(Lines.at("commandline")), Spawn.Arguments) << Lines.at("commandline");
  EXPECT_TRUE(fs::equivalent(testing_support::ToPath(Utf8ToText(Lines.at("cwd"))), Folder.Path() / "work here"))
      << Lines.at("cwd");
}

TEST_F(ProgramSpawn, ACommandLineGoesAsItIs) {
  // As the shell starts the launcher: no escapes, a trailing backslash kept.
  testing_support::TSpawnRequest Spawn;
  Spawn.CommandLine = "\"" + Utf8(Program) + "\" /OPEN=\"D:\\My Projects\\\"  x";
  Spawn.Arguments = {"not", "these"};
  const testing_support::TSpawned Started = SpawnProgram(Spawn);
  ASSERT_TRUE(Started.Started) << Started.Error;
  EXPECT_EQ(WaitForEnd(Started), 0u);
  EXPECT_EQ(Received()["commandline"], Spawn.CommandLine);
}

TEST_F(ProgramSpawn, TheEnvironmentIsTheWholeOneGivenOrOurs) {
  // Staying, the program records its id: only with KAL_SUITE_STAYS set.
  struct Case {
    const char* Name;
    std::vector<std::string> Environment;
    bool Stays;
  };
  // Ours has it for the while.
  ::SetEnvironmentVariableW(L"KAL_SUITE_STAYS", L"1");
  const std::vector<Case> Cases = {
      {"ours, with it", {}, true},
      {"given, without it", testing_support::EnvironmentWithout({"KAL_SUITE_STAYS"}), false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove(Record);
    testing_support::TSpawnRequest Spawn;
    Spawn.Arguments = {Utf8(Program)};
    Spawn.Environment = C.Environment;
    const testing_support::TSpawned Started = SpawnProgram(Spawn);
    ASSERT_TRUE(Started.Started) << Started.Error;
    const auto Lines = Received();
    ASSERT_TRUE(Lines.count("commandline")) << "nothing recorded";
    if (C.Stays) {
      EXPECT_EQ(Lines.count("pid") ? Lines.at("pid") : "none", std::to_string(Started.Id));
      End(Started);
    } else {
      EXPECT_EQ(Lines.count("pid"), 0u);
      EXPECT_EQ(WaitForEnd(Started), 0u);
    }
  }
  ::SetEnvironmentVariableW(L"KAL_SUITE_STAYS", nullptr);
}

TEST_F(ProgramSpawn, EnvironmentWithoutDropsANameInAnyCase) {
  ::SetEnvironmentVariableW(L"KAL_SPAWN_DROPPED", L"1");
  ::SetEnvironmentVariableW(L"KAL_SPAWN_DROPPED_NOT", L"2");
  const std::vector<std::string> Left = testing_support::EnvironmentWithout({"kal_spawn_dropped"});
  ::SetEnvironmentVariableW(L"KAL_SPAWN_DROPPED", nullptr);
  ::SetEnvironmentVariableW(L"KAL_SPAWN_DROPPED_NOT", nullptr);
  EXPECT_EQ(std::count(Left.begin(), Left.end(), "KAL_SPAWN_DROPPED=1"), 0);
  EXPECT_EQ(std::count(Left.begin(), Left.end(), "KAL_SPAWN_DROPPED_NOT=2"), 1);
  EXPECT_GT(Left.size(), 1u);
}

TEST_F(ProgramSpawn, AHeldProgramRunsOnceResumed) {
  for (const bool Held : {true, false}) {
    SCOPED_TRACE(Held ? "held" : "not held");
    fs::remove(Record);
    testing_support::TSpawnRequest Spawn;
    Spawn.Arguments = {Utf8(Program)};
    Spawn.Suspended = Held;
    const testing_support::TSpawned Started = SpawnProgram(Spawn);
    ASSERT_TRUE(Started.Started) << Started.Error;
    // The count of suspensions it had before.
    EXPECT_EQ(::ResumeThread(Started.Thread), Held ? 1u : 0u);
    EXPECT_EQ(WaitForEnd(Started), 0u);
    EXPECT_TRUE(Received().count("commandline"));
  }
}

TEST_F(ProgramSpawn, StreamsComeFromFilesOrOurHandles) {
  // The program shows its record on its output as well.
  const fs::path Shown = Folder.Path() / "shown.txt";
  testing_support::TSpawnRequest Spawn;
  Spawn.Arguments = {Utf8(Program), "to a file"};
  Spawn.Input = testing_support::OpenedFile("NUL", O_RDONLY);
  Spawn.Output = testing_support::OpenedFile(Utf8(Shown), O_WRONLY | O_CREAT | O_TRUNC);
  testing_support::TSpawned Started = SpawnProgram(Spawn);
  ASSERT_TRUE(Started.Started) << Started.Error;
  EXPECT_EQ(WaitForEnd(Started), 0u);
  EXPECT_NE(testing_support::ReadFileBytes(Shown).find("to a file"), std::string::npos);

  SECURITY_ATTRIBUTES Inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE ReadEnd = nullptr, WriteEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&ReadEnd, &WriteEnd, &Inheritable, 0));
  TScopedHandle Reader(ReadEnd);
  ::SetHandleInformation(ReadEnd, HANDLE_FLAG_INHERIT, 0);
  Spawn.Arguments = {Utf8(Program), "to a pipe"};
  Spawn.Output = testing_support::SameAs(WriteEnd);
  Started = SpawnProgram(Spawn);
  ::CloseHandle(WriteEnd);
  ASSERT_TRUE(Started.Started) << Started.Error;
  std::string Output;
  char Chunk[4096];
  DWORD Got = 0;
  while (::ReadFile(Reader.Get(), Chunk, sizeof Chunk, &Got, nullptr) && Got > 0) Output.append(Chunk, Got);
  EXPECT_EQ(WaitForEnd(Started), 0u);
  EXPECT_NE(Output.find("to a pipe"), std::string::npos) << Output;
}

TEST_F(ProgramSpawn, WhatCannotBeDoneStartsNothing) {
  struct Case {
    const char* Name;
    testing_support::TSpawnRequest Spawn;
    DWORD Error;
  };
  std::vector<Case> Cases(4);
  Cases[0] = {"no program", {}, ERROR_INVALID_PARAMETER};
  Cases[1] = {"a session of its own", {}, ERROR_INVALID_PARAMETER};
  Cases[1].Spawn.Arguments = {Utf8(Program)};
  Cases[1].Spawn.NewSession = true;
  Cases[2] = {"a program that is not there", {}, ERROR_FILE_NOT_FOUND};
  Cases[2].Spawn.Arguments = {Utf8(Folder.Path() / "missing.exe")};
  Cases[3] = {"an input file that is not there", {}, ERROR_FILE_NOT_FOUND};
  Cases[3].Spawn.Arguments = {Utf8(Program)};
  Cases[3].Spawn.Input = testing_support::OpenedFile(Utf8(Folder.Path() / "missing.txt"), O_RDONLY);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const testing_support::TSpawned Started = SpawnProgram(C.Spawn);
    EXPECT_FALSE(Started.Started);
    EXPECT_EQ(Started.Error, C.Error);
    EXPECT_EQ(Started.Process, nullptr);
  }
  EXPECT_FALSE(fs::exists(Record));
}

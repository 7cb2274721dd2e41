// Starting a program on Linux, with the stand-in suite program, which
// records its argv, its folder and (with KAL_SUITE_STAYS in its
// environment) its process id beside itself.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramSpawn.h"
#include "tests/support/SuiteProgramTest.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

using ProgramSpawn = testing_support::TSuiteProgramTest;

int ExitStatus(pid_t AChild) {
  int Status = 0;
  ::waitpid(AChild, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

}  // namespace

TEST_F(ProgramSpawn, TheProgramGetsItsArgumentsAndFolder) {
  testing_support::TSpawnRequest Spawn;
  Spawn.Arguments = {Program.string(), "two words", "", "a \"quoted\" word", "trailing\\", "\xFF not UTF-8"};
  Spawn.Folder = (Folder.Path() / "work here").string();
  const testing_support::TSpawned Started = SpawnProgram(Spawn);
  ASSERT_TRUE(Started.Started) << Started.Error;
  EXPECT_EQ(ExitStatus(Started.Pid()), 0);
  const auto Lines = Received();
  ASSERT_EQ(Lines.count("argc") ? Lines.at("argc") : "none", std::to_string(Spawn.Arguments.size()));
  for (size_t I = 0; I < Spawn.Arguments.size(); ++I)
    EXPECT_EQ(Lines.at("arg" + std::to_string(I)), Spawn.Arguments[I]) << I;
  EXPECT_EQ(Lines.at("cwd"), Spawn.Folder);
}

TEST_F(ProgramSpawn, TheEnvironmentIsTheWholeOneGivenOrOurs) {
  // Staying, the program records its id: only with KAL_SUITE_STAYS set,
  // which ours has for the while.
  ::setenv("KAL_SUITE_STAYS", "1", 1);
  const std::vector<std::string> Without = testing_support::EnvironmentWithout({"KAL_SUITE_STAYS"});
  struct Case {
    const char* Name;
    std::vector<std::string> Environment;
    bool Stays;
  };
  const std::vector<Case> Cases = {{"ours, with it", {}, true}, {"given, without it", Without, false}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove(Record);
    testing_support::TSpawnRequest Spawn;
    Spawn.Arguments = {Program.string()};
    Spawn.Environment = C.Environment;
    const testing_support::TSpawned Started = SpawnProgram(Spawn);
    ASSERT_TRUE(Started.Started) << Started.Error;
    const auto Lines = Received();
    ASSERT_TRUE(Lines.count("argc")) << "nothing recorded";
    EXPECT_EQ(Lines.count("pid") ? Lines.at("pid") : "none", C.Stays ? std::to_string(Started.Id) : "none");
    if (C.Stays) ::kill(Started.Pid(), SIGKILL);
    ExitStatus(Started.Pid());
  }
  ::unsetenv("KAL_SUITE_STAYS");
}

TEST_F(ProgramSpawn, WhatCannotBeDoneStartsNothing) {
  struct Case {
    const char* Name;
    testing_support::TSpawnRequest Spawn;
    uint32_t Error;
  };
  std::vector<Case> Cases(4);
  Cases[0] = {"no program", {}, EINVAL};
  Cases[1] = {"a Windows command line", {}, EINVAL};
  Cases[1].Spawn.Arguments = {Program.string()};
  Cases[1].Spawn.CommandLine = "\"" + Program.string() + "\"";
  Cases[2] = {"a held start", {}, EINVAL};
  Cases[2].Spawn.Arguments = {Program.string()};
  Cases[2].Spawn.Suspended = true;
  Cases[3] = {"a program that is not there", {}, ENOENT};
  Cases[3].Spawn.Arguments = {(Folder.Path() / "missing").string()};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const testing_support::TSpawned Started = SpawnProgram(C.Spawn);
    EXPECT_FALSE(Started.Started);
    EXPECT_EQ(Started.Pid(), -1);
    EXPECT_EQ(Started.Error, C.Error);
  }
  EXPECT_FALSE(fs::exists(Record));
}

#pragma once
// A test of starting programs with the stand-in suite program: the program
// copied into a folder of its own ("the program"), a folder to start it in
// ("work here"), and what it recorded once it has.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "tests/suite/SuiteRecord.h"
#include "tests/support/BuiltPrograms.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"

namespace testing_support {

class TSuiteProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Folder.Path() / "the program");
    std::filesystem::create_directories(Folder.Path() / "work here");
    std::filesystem::copy_file(BuiltProgram("SuiteHelper"), Program);
  }

  // What the program recorded, waited for; empty when it recorded nothing.
  std::map<std::string, std::string> Received() const {
    const auto Bytes = ReadFileOnceThere(Record, std::chrono::milliseconds(ProgramCeilingMilliseconds));
    return Bytes ? suite_record::Parse(*Bytes) : std::map<std::string, std::string>();
  }

  TTempFolder Folder;
  const std::filesystem::path Program = Folder.Path() / "the program" / BuiltProgram("SuiteHelper").filename();
  const std::filesystem::path Record = Folder.Path() / "the program" / suite_record::FileName;
};

}  // namespace testing_support

// The launch with one file operation failing: for every n, the n-th
// operation of the launch (a probe, an open, a read, the legacy write)
// fails as the system would fail it. The launch then does what it does for
// a file that is missing or unreadable, or ends in a clear error; it never
// starts the wrong program, and SONDRAVE.INI is either as it was or fully
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "core/Exceptions.h"
#include "launcher/LauncherSettings.h"
#include "launcher/LaunchSequence.h"
#include "platform/OwnProcess.h"
#include "platform/PathLookup.h"
#include "platform/PathText.h"
#include "tests/support/FakeServices.h"
#include "tests/support/FaultyFiles.h"
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::TFaultyFiles;
using testing_support::TFileOperation;
using testing_support::TFileOperationKind;

namespace {

constexpr char TooOld[] = "Project to old to open with Kalventra or Sondrave";
constexpr char OldLegacy[] = "[Directories]\r\nDatabaseDir=C:\\Elsewhere\r\n[Other]\r\nKeep=1\r\n";

// What a launch came to, in the terms a user sees: the program started, the
// message shown, or the error reported (exit code 1).
struct TOutcome {
  std::string Started;
  std::string Message;
  std::string Error;
  bool operator==(const TOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const TOutcome& AOutcome) {
  return AOut << "{started '" << AOutcome.Started << "', message '" << AOutcome.Message << "', error '"
              << AOutcome.Error << "'}";
}

std::string NameOf(const Text& APath) { return TextToUtf8(AsciiUpperCase(platform::ExtractFileName(APath))); }

class LaunchFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(Project);
    fs::create_directory(WindowsFolder);
    testing_support::WriteFileBytes(testing_support::ToPath(Program(u"A.EXE")), "");
    testing_support::WriteFileBytes(testing_support::ToPath(Program(u"B.EXE")), "");
    testing_support::WriteFileBytes(SettingsFile, "1020=" + TextToUtf8(Program(u"A.EXE")) + "\r\n1021=" +
                                                      TextToUtf8(Program(u"B.EXE")) + "\r\n");
  }
  void TearDown() override { fs::remove(SettingsFile); }

  Text Program(const Text& AName) const { return testing_support::ToText(Folder.Path()) + platform::PathDelim + AName; }

  TOutcome Launch(TFaultyFiles& AFiles) {
    testing_support::WriteFileBytes(Legacy, OldLegacy);
    testing_support::TFakeServices Fake;
    Fake.WindowsFolder = testing_support::ToText(WindowsFolder);
    platform::TScopedServices Services(Fake);
    platform::TScopedFileServices Files(AFiles);
    TOutcome Result;
    try {
      // Where it stops, the message says why.
      (void)Start_Kalventra::RunLaunchSequence({testing_support::ToText(Project)});
    } catch (const Exception& Error) {
      Result.Error = TextToUtf8(Error.Kind());
    }
    EXPECT_LE(Fake.Started.size(), 1u);
    if (!Fake.Started.empty()) Result.Started = NameOf(Fake.Started[0].Executable);
    EXPECT_LE(Fake.Dialogs.size(), 1u);
    if (!Fake.Dialogs.empty()) Result.Message = TextToUtf8(Fake.Dialogs[0].Message);
    return Result;
  }

  // Runs the launch once for each n until the n-th operation no longer
  // comes; each outcome and SONDRAVE.INI must be what AExpected says for
  // the operation that failed. Returns the operations that failed.
  std::vector<TFileOperation> ForEveryFault(TOutcome (*AExpected)(const TFileOperation&)) {
    TFaultyFiles Clean(0);
    const TOutcome Normal = Launch(Clean);
    const std::string Written = testing_support::ReadFileBytes(Legacy);
    EXPECT_NE(Written, OldLegacy);
    std::vector<TFileOperation> Failed;
    for (int N = 1;; ++N) {
      TFaultyFiles Files(N);
      const TOutcome Got = Launch(Files);
      if (!Files.Failed()) {
        EXPECT_EQ(Got, Normal);
        break;
      }
      const TFileOperation& Op = *Files.Failed();
      const TOutcome Expected = AExpected(Op);
      const std::string Where = "operation " + std::to_string(N) + ", kind " +
                                std::to_string(static_cast<int>(Op.Kind)) + ", " + NameOf(Op.Path);
      EXPECT_EQ(Got, Expected) << Where;
      // Written in full once a program may start, untouched otherwise.
      EXPECT_EQ(testing_support::ReadFileBytes(Legacy), Got.Started.empty() ? OldLegacy : Written) << Where;
      Failed.push_back(Op);
    }
    return Failed;
  }

  testing_support::TTempFolder Folder;
  fs::path Project = Folder.Path() / "project";
  fs::path WindowsFolder = Folder.Path() / "windows";
  fs::path Legacy = WindowsFolder / "SONDRAVE.INI";
  fs::path SettingsFile = testing_support::ToPath(SettingsFilePath(platform::ExecutablePath()));
};

std::string DbidTable(int32_t AVersion) {
  return testing_support::BuildParadoxTable({{1, 10, "DBNAME"}, {4, 4, "DBVRS"}},
                                            {testing_support::EncodeAlpha("Harbour", 10) +
                                             testing_support::EncodeLong(AVersion)});
}

// What the launch says when it cannot find the program of a settings line.
std::string Missing(const Text& AProgram, int32_t AVersion, int ALine) {
  return TextToUtf8(u"Cannot start \"" + AProgram + u"\" for version " + IntToText(AVersion) + u" (" +
                    SettingsFilePath(platform::ExecutablePath()) + u", line " + IntToText(ALine) +
                    u"): " + platform::NoSuchFileText());
}

// Which operations of the launch came to fail, by kind and file.
std::set<std::pair<TFileOperationKind, std::string>> KindsOf(const std::vector<TFileOperation>& AOperations) {
  std::set<std::pair<TFileOperationKind, std::string>> Result;
  for (const TFileOperation& Op : AOperations) Result.insert({Op.Kind, NameOf(Op.Path)});
  return Result;
}

}  // namespace

TEST_F(LaunchFaults, EachFaultOfALaunchFromDbidBin) {
  testing_support::WriteFileBytes(Project / "DBID.BIN", std::string("\xFC\x03\x00\x00", 4));  // 1020
  testing_support::WriteFileBytes(Project / "DBID.DB", DbidTable(1021));
  const auto Failed = ForEveryFault([](const TFileOperation& AOp) -> TOutcome {
    const std::string File = NameOf(AOp.Path);
    const bool Settings = File == "LAUNCHER_FAULTS_TEST.INI";
    switch (AOp.Kind) {
      // DBID.BIN not found: the fallback's version. The settings not found:
      // no program for the version.
      case TFileOperationKind::Probe:
        if (File == "DBID.BIN") return {"B.EXE", "", ""};
        if (Settings) return {"", "Version of project not recognized (1020)", ""};
        // The program not found: reported before anything is written.
        if (File == "A.EXE") return {"", Missing(AOp.Path, 1020, 1), ""};
        break;
      // An identifier that cannot be read is none; settings that cannot be
      // read end in the error report.
      case TFileOperationKind::Open:
        if (File == "DBID.BIN") return {"", TooOld, ""};
        if (Settings) return {"", "", "EFOpenError"};
        break;
      case TFileOperationKind::Read:
        if (File == "DBID.BIN") return {"", TooOld, ""};
        if (Settings) return {"", "", "EReadError"};
        break;
      case TFileOperationKind::IniWrite:
        if (File == "SONDRAVE.INI") return {"", "", "EIniFileException"};
        break;
      case TFileOperationKind::Delete: break;
    }
    ADD_FAILURE() << "an operation the launch has no business with: " << File;
    return {};
  });
  using K = TFileOperationKind;
  const std::set<std::pair<K, std::string>> Expected = {
      {K::Probe, "DBID.BIN"}, {K::Open, "DBID.BIN"}, {K::Read, "DBID.BIN"},
      {K::Probe, "LAUNCHER_FAULTS_TEST.INI"}, {K::Open, "LAUNCHER_FAULTS_TEST.INI"},
      {K::Read, "LAUNCHER_FAULTS_TEST.INI"}, {K::Probe, "A.EXE"}, {K::IniWrite, "SONDRAVE.INI"}};
  EXPECT_EQ(KindsOf(Failed), Expected);
}

TEST_F(LaunchFaults, EachFaultOfALaunchFromDbidDb) {
  testing_support::WriteFileBytes(Project / "DBID.DB", DbidTable(1021));
  const auto Failed = ForEveryFault([](const TFileOperation& AOp) -> TOutcome {
    const std::string File = NameOf(AOp.Path);
    // There is no DBID.BIN to miss.
    if (File == "DBID.BIN") return {"B.EXE", "", ""};
    if (File == "DBID.DB") return {"", TooOld, ""};
    if (File == "SONDRAVE.INI") return {"", "", "EIniFileException"};
    if (File == "B.EXE") return {"", Missing(AOp.Path, 1021, 2), ""};
    if (File != "LAUNCHER_FAULTS_TEST.INI") ADD_FAILURE() << "an operation the launch has no business with: " << File;
    if (AOp.Kind == TFileOperationKind::Probe) return {"", "Version of project not recognized (1021)", ""};
    return {"", "", AOp.Kind == TFileOperationKind::Open ? "EFOpenError" : "EReadError"};
  });
  // The table is read in several reads; each one's failure counts.
  int TableReads = 0;
  for (const TFileOperation& Op : Failed)
    if (Op.Kind == TFileOperationKind::Read && NameOf(Op.Path) == "DBID.DB") ++TableReads;
  EXPECT_GE(TableReads, 3);
}

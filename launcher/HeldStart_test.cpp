// The start in two halves, seen through the whole launch with the fake
// services: the program is created held before SONDRAVE.INI is written, the
// question asked or a session closed; it runs only once all of them went
// ahead, is never taken for a running session, and is ended on every way out
// that starts nothing.
#include "launcher/HeldStart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "launcher/LaunchSequence.h"
#include "platform/FileServices.h"
#include "platform/OwnProcess.h"
#include "platform/PathText.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::ToText;
using testing_support::WriteFileBytes;
using Steps = std::vector<std::string>;

namespace {

// File services whose INI writes all fail, as a full disk fails them: the
// plan finds SONDRAVE.INI writable, the write itself does not go through.
class TIniWritesFail final : public platform::TFileServicesWrapper {
 public:
  TIniWritesFail() : TFileServicesWrapper(platform::SystemFileServices()) {}
  bool WriteIniValue(const Text&, const Text&, const Text&, const Text&, platform::TProfileWrite& AWrite) override {
    AWrite.Reason = u"No space left on device";
    return false;
  }
};

// A launch of a project of version 1020 (so SONDRAVE.INI is written) with
// the suite program KALVENTRA.EXE, while a session (process 7) runs.
class HeldStart : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Root.Path() / "Project");
    WriteFileBytes(Root.Path() / "Project" / "DBID.BIN", std::string("\xFC\x03\x00\x00", 4));
    WriteFileBytes(Root.Path() / "KALVENTRA.EXE", "");
    WriteFileBytes(Settings, "1020=" + TextToUtf8(ToText(Root.Path() / "KALVENTRA.EXE")));
    Fake.WindowsFolder = ToText(Root.Path());
    Fake.Processes = {{7, ToText(Root.Path() / "running" / "KALVENTRA.EXE")}};
    Fake.DialogAnswer = platform::mrYes;
  }
  void TearDown() override { fs::remove(Settings); }

  // The exit code, or the error's kind for an error nothing handled.
  std::string Launch() {
    try {
      const Start_Kalventra::TLaunchEnd End = Start_Kalventra::RunLaunchSequence({ToText(Root.Path() / "Project")});
      return "exit " + std::to_string(Start_Kalventra::ExitCodeOf(End));
    } catch (const Exception& Error) {
      return TextToUtf8(Error.Kind());
    }
  }

  bool Listed(uint32_t AId) const {
    for (const auto& Process : Fake.Processes)
      if (Process.Id == AId) return true;
    return false;
  }

  fs::path LegacyIni() const { return Root.Path() / "SONDRAVE.INI"; }

  testing_support::TTempFolder Root;
  testing_support::TFakeServices Fake;
  platform::TScopedServices Scope{Fake};
  const fs::path Settings = testing_support::ToPath(platform::ExecutablePath()).replace_extension(".ini");
};

}  // namespace

TEST_F(HeldStart, TheProgramIsHeldThroughTheWriteTheQuestionAndTheClosingAndRunsAfterThem) {
  // What the user could see while the question shows.
  bool WrittenWhileAsked = false, HeldWhileAsked = false;
  Fake.WhileDialogShows = [&] {
    WrittenWhileAsked = fs::exists(LegacyIni());
    HeldWhileAsked = Listed(Fake.HeldProcessId);
  };
  EXPECT_EQ(Launch(), "exit 0");
  EXPECT_EQ(Fake.Steps, (Steps{"hold", "dialog", "close 7", "release 4242"}));
  EXPECT_TRUE(WrittenWhileAsked);
  EXPECT_TRUE(HeldWhileAsked);
  // Itself a KALVENTRA.EXE in the list, it was neither asked to close nor
  // killed: only the session ended.
  EXPECT_TRUE(Fake.Kills.empty());
  EXPECT_TRUE(Listed(Fake.HeldProcessId));
  EXPECT_FALSE(Listed(7));
  ASSERT_EQ(Fake.Started.size(), 1u);
  EXPECT_EQ(Fake.Started[0].Executable, ToText(Root.Path() / "KALVENTRA.EXE"));
}

// The globals kept for callers beyond the launch hold what it found.
TEST_F(HeldStart, TheLaunchLeavesWhatItFoundInTheGlobalsKeptForOtherCallers) {
  Start_Kalventra::ProjectDir.clear();
  Start_Kalventra::ExeToStart.clear();
  Start_Kalventra::RunningExe.clear();
  EXPECT_EQ(Launch(), "exit 0");
  EXPECT_EQ(Start_Kalventra::ProjectDir, platform::IncludeTrailingPathDelimiter(ToText(Root.Path() / "Project")));
  EXPECT_EQ(Start_Kalventra::ExeToStart, ToText(Root.Path() / "KALVENTRA.EXE"));
  EXPECT_EQ(Start_Kalventra::RunningExe, u"kalventra.exe");
}

TEST_F(HeldStart, EveryWayOutWithoutAStartEndsTheHeldProgram) {
  struct Case {
    const char* Name;
    int Answer;
    bool SessionEnds;
    bool IniWritesFail;
    std::string Outcome;
    Steps Expected;
  };
  const Case Cases[] = {
      {"the answer No", platform::mrNo, true, false, "exit 0", {"hold", "dialog", "abandon 4242"}},
      {"a session that cannot be closed", platform::mrYes, false, false, "exit 1",
       {"hold", "dialog", "close 7", "dialog", "abandon 4242"}},
      {"a legacy write that fails", platform::mrYes, true, true, "EIniFileException", {"hold", "abandon 4242"}},
  };
  for (const Case& C : Cases) {
    Fake.Steps.clear();
    Fake.Started.clear();
    Fake.Dialogs.clear();
    Fake.Processes = {{7, ToText(Root.Path() / "running" / "KALVENTRA.EXE")}};
    Fake.Processes[0].EndsOnClose = C.SessionEnds;
    Fake.Processes[0].Killable = C.SessionEnds;
    Fake.DialogAnswer = C.Answer;
    TIniWritesFail Failing;
    std::optional<platform::TScopedFileServices> Files;
    if (C.IniWritesFail) Files.emplace(Failing);
    EXPECT_EQ(Launch(), C.Outcome) << C.Name;
    EXPECT_EQ(Fake.Steps, C.Expected) << C.Name;
    EXPECT_FALSE(Listed(Fake.HeldProcessId)) << C.Name;
    EXPECT_TRUE(Fake.Started.empty()) << C.Name;
  }
}

// A start the system refuses, at whichever half it refuses it, is reported
// with the system's reason; refused at the first half, before anything was
// written, asked or closed. Where nothing can be held (Linux), the program
// starts at once after the closing, as it always did.
TEST_F(HeldStart, AStartTheSystemRefusesIsReportedWhereItIsRefused) {
  const platform::TStartResult Refused{false, u"Access is denied."};
  const platform::TStartResult Fine{true, Text()};
  struct Case {
    const char* Name;
    bool Holds;
    platform::TStartResult Hold, Release, Start;
    std::string Outcome;
    Steps Expected;
  };
  const Case Cases[] = {
      {"refused when created", true, Refused, Fine, Fine, "exit 1", {"hold", "dialog"}},
      {"refused when released", true, Fine, Refused, Fine, "exit 1",
       {"hold", "dialog", "close 7", "release 4242", "dialog"}},
      {"nothing held, refused at the start", false, Fine, Fine, Refused, "exit 1",
       {"hold", "dialog", "close 7", "start", "dialog"}},
      {"nothing held, started", false, Fine, Fine, Fine, "exit 0", {"hold", "dialog", "close 7", "start"}},
  };
  const Text Message = u"Cannot start \"" + ToText(Root.Path() / "KALVENTRA.EXE") + u"\" for version 1020 (" +
                       ToText(Settings) + u", line 1): Access is denied.";
  for (const Case& C : Cases) {
    fs::remove(LegacyIni());
    Fake.Steps.clear();
    Fake.Dialogs.clear();
    Fake.Processes = {{7, ToText(Root.Path() / "running" / "KALVENTRA.EXE")}};
    Fake.HoldsPrograms = C.Holds;
    Fake.HoldResult = C.Hold;
    Fake.ReleaseResult = C.Release;
    Fake.StartResult = C.Start;
    bool WrittenWhileAsked = false;
    Fake.WhileDialogShows = [&] {
      if (Fake.Dialogs.size() == 1) WrittenWhileAsked = fs::exists(LegacyIni());
    };
    EXPECT_EQ(Launch(), C.Outcome) << C.Name;
    EXPECT_EQ(Fake.Steps, C.Expected) << C.Name;
    if (C.Outcome == "exit 1") {
      ASSERT_FALSE(Fake.Dialogs.empty()) << C.Name;
      EXPECT_EQ(Fake.Dialogs.back().Kind, platform::TMsgDlgType::Error) << C.Name;
      EXPECT_EQ(Fake.Dialogs.back().Message, Message) << C.Name;
    }
    // Written only once the program was there to read it, and put back as
    // it was (here: no file) when it did not start after all.
    EXPECT_EQ(WrittenWhileAsked, C.Expected.size() > 2) << C.Name;
    EXPECT_EQ(fs::exists(LegacyIni()), C.Outcome == "exit 0") << C.Name;
    // A program refused at its release does not stay behind, suspended.
    EXPECT_FALSE(Listed(Fake.HeldProcessId)) << C.Name;
  }
}

// A start that fails after SONDRAVE.INI was written leaves the file as the
// launch found it, byte for byte, before the failure is shown; one that
// cannot be put back is named in the report.
TEST_F(HeldStart, AStartThatFailsAfterTheWritePutsTheLegacyFileBack) {
  const platform::TStartResult Refused{false, u"A DLL it needs was not found (0xC0000135)."};
  const std::string Before = "; the user's own\r\n[Directories]\r\nDatabaseDir=D:\\Elsewhere\\\r\n[Other]\r\nk=v";
  struct Case {
    const char* Name;
    bool Holds;
    std::optional<std::string> Start;
  };
  const Case Cases[] = {
      {"released, then ended by the loader", true, Before},
      {"started, then ended by the loader", false, Before},
      {"no file before", true, std::nullopt},
  };
  for (const Case& C : Cases) {
    fs::remove(LegacyIni());
    if (C.Start) WriteFileBytes(LegacyIni(), *C.Start);
    Fake.Steps.clear();
    Fake.Dialogs.clear();
    Fake.Processes = {{7, ToText(Root.Path() / "running" / "KALVENTRA.EXE")}};
    Fake.HoldsPrograms = C.Holds;
    Fake.ReleaseResult = C.Holds ? Refused : platform::TStartResult{true, Text()};
    Fake.StartResult = C.Holds ? platform::TStartResult{true, Text()} : Refused;
    std::optional<std::string> WhenShown;
    bool Asked = false, Rewritten = false;
    Fake.WhileDialogShows = [&] {
      if (!Asked) {
        Asked = true;
        Rewritten = fs::exists(LegacyIni()) && testing_support::ReadFileBytes(LegacyIni()) != C.Start.value_or("");
        return;
      }
      WhenShown = fs::exists(LegacyIni()) ? std::optional(testing_support::ReadFileBytes(LegacyIni())) : std::nullopt;
    };
    EXPECT_EQ(Launch(), "exit 1") << C.Name;
    EXPECT_TRUE(Rewritten) << C.Name;
    ASSERT_EQ(Fake.Dialogs.size(), 2u) << C.Name;
    EXPECT_NE(Fake.Dialogs[1].Message.find(Refused.Reason), Text::npos) << C.Name;
    EXPECT_EQ(WhenShown, C.Start) << C.Name;
    EXPECT_EQ(fs::exists(LegacyIni()) ? std::optional(testing_support::ReadFileBytes(LegacyIni())) : std::nullopt,
              C.Start)
        << C.Name;
  }

  // Putting it back fails too: the report says so, with the reason.
  class TPutBackFails final : public platform::TFileServicesWrapper {
   public:
    TPutBackFails() : TFileServicesWrapper(platform::SystemFileServices()) {}
    bool PutIniFileBack(const Text&, const platform::TProfileWrite&, Text& AReason) override {
      AReason = u"No space left on device";
      return false;
    }
  } Failing;
  const platform::TScopedFileServices Files(Failing);
  WriteFileBytes(LegacyIni(), Before);
  Fake.Dialogs.clear();
  Fake.Processes = {{7, ToText(Root.Path() / "running" / "KALVENTRA.EXE")}};
  Fake.WhileDialogShows = nullptr;
  Fake.HoldsPrograms = true;
  Fake.ReleaseResult = Refused;
  EXPECT_EQ(Launch(), "exit 1");
  ASSERT_EQ(Fake.Dialogs.size(), 2u);
  EXPECT_NE(Fake.Dialogs[1].Message.find(u"\"" + ToText(LegacyIni()) +
                                         u"\" was written for this start and could not be put back as it was: No "
                                         u"space left on device"),
            Text::npos)
      << TextToUtf8(Fake.Dialogs[1].Message);
}

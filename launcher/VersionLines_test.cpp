/*
 * Checks the version listing against real files in a temporary folder: which names count as
 * versions, which state each line gets, and what is reported when the file is missing or locked.
 * The main test writes one settings file with a line for nearly every case and compares the
 * listing with a table of expected rows. It then asks the settings file's own lookup for the same
 * versions, so that the list and the lookup cannot drift apart. The last test reads the template
 * found beside the test program.
 */
#include "launcher/VersionLines.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Exceptions.h"
#include "launcher/LaunchFacts.h"
#include "platform/OwnProcess.h"
#include "platform/PathLookup.h"
#include "platform/PathText.h"
#include "tests/support/FileLock.h"
#include "tests/support/TestFiles.h"

using Start_Kalventra::ListVersionLines;
using Start_Kalventra::TVersionLine;
using Start_Kalventra::TVersionLineState;
using Start_Kalventra::TVersionListing;
using Start_Kalventra::VersionNamed;
using testing_support::TTempFolder;
using testing_support::WriteFileBytes;

// The accepted names include both ends of the int32_t range; the rejected ones include 2147483648,
// one past the upper end, and 99999999999, which already fails on its eleven digits.
TEST(VersionLines, ANameIsAVersionOnlyAsTheLaunchWritesIt) {
  struct Case {
    Text Name;
    std::optional<int32_t> Version;
  };
  const std::vector<Case> Cases = {
      {u"1030", 1030},       {u"0", 0},          {u"-5", -5},          {u"2147483647", 2147483647},
      {u"-2147483648", std::numeric_limits<int32_t>::min()},
      {u"01030", {}},        {u"+1030", {}},     {u"-0", {}},          {u"1030 ", {}},
      {u" 1030", {}},        {u";1030", {}},     {u"#1030", {}},       {u"2147483648", {}},
      {u"99999999999", {}},  {u"", {}},          {u"-", {}},           {u"10x0", {}},
  };
  for (const Case& C : Cases) EXPECT_EQ(VersionNamed(C.Name), C.Version) << TextToUtf8(C.Name);
}

TEST(VersionLines, EachVersionLineSaysWhatALaunchForItsVersionFinds) {
  TTempFolder Folder;
  const Text Launcher = Folder / u"Start.exe";
  const Text Present = Folder / u"KALVENTRA.EXE";
  WriteFileBytes(Folder.Path() / "KALVENTRA.EXE", "program");
  // The folder "gone" is never created, so this program cannot be found.
  const Text Missing = Folder / u"gone" + Text(1, platform::PathDelim) + u"SONDRAVE.EXE";
  // The expected rows refer to these lines by number, so a line added or removed here shifts the
  // numbers in the table below.
  const std::string Content =
      "; Example, to copy without the semicolon:\r\n"
      ";1030=C:\\Program Files\\Kalventra\\KALVENTRA.EXE\r\n"
      "[Versions]\r\n" +
      TextToUtf8(u"1030=" + Present) + "\r\n" +    // line 4
      TextToUtf8(u"1020=" + Missing) + "\r\n" +    // line 5
      "1030=C:\\other.exe\r\n"                     // line 6
      "1031=\r\n"                                  // line 7
      "1031=C:\\later.exe\r\n"                     // line 8
      "1030 =C:\\blank.exe\r\n"                    // line 9
      "01016=C:\\zero.exe\r\n"                     // line 10
      "+1017=C:\\sign.exe\r\n"                     // line 11
      "1015=C:\\old.exe\r\n"                       // line 12
      "KALVENTRA.EXE\r\n"                          // line 13, no "="
      "1040=KALVENTRA.EXE\n"                       // line 14, beside the launcher
      "wine=/usr/bin/wine\n";                      // line 15, no version
  WriteFileBytes(Folder.Path() / "Start.ini", Content);
  TSettingsFile Settings(Folder / u"Start.ini");
  const TVersionListing Listing = ListVersionLines(Settings, Launcher);
  EXPECT_TRUE(Listing.Exists);
  EXPECT_TRUE(Listing.ErrorKind.empty());
  EXPECT_EQ(Listing.Encoding, TSettingsEncoding::Ansi);

  using S = TVersionLineState;
  Text Problem;
  // The file holds only the word "program", and whether that counts as startable is left to
  // ProgramStarts. Asking it here keeps the expectation in step with the listing.
  const S PresentState = Start_Kalventra::ProgramStarts(Present, Problem) ? S::Found : S::CannotStart;
  struct Expected {
    int64_t Line;
    S State;
    int32_t Version;
    int64_t Winner;
    Text Program;
  };
  const std::vector<Expected> Rows = {
      {4, PresentState, 1030, 0, Present},   {5, S::NotFound, 1020, 0, Missing},
      {6, S::Ignored, 1030, 4, u""},         {7, S::Empty, 1031, 0, u""},
      {8, S::Ignored, 1031, 7, u""},         {9, S::NeverMatches, 0, 0, u""},
      {10, S::NeverMatches, 0, 0, u""},      {11, S::NeverMatches, 0, 0, u""},
      {12, S::Refused, 1015, 0, u""},        {14, PresentState, 1040, 0, Present},
  };
  // A differing count stops the test here, before the loop and the fixed indexes below could read
  // past the end of the list.
  ASSERT_EQ(Listing.Lines.size(), Rows.size());
  for (size_t I = 0; I < Rows.size(); ++I) {
    const TVersionLine& Got = Listing.Lines[I];
    EXPECT_EQ(Got.LineNumber, Rows[I].Line) << I;
    EXPECT_EQ(Got.State, Rows[I].State) << "line " << Rows[I].Line;
    EXPECT_EQ(Got.Version, Rows[I].Version) << "line " << Rows[I].Line;
    EXPECT_EQ(Got.WinningLine, Rows[I].Winner) << "line " << Rows[I].Line;
    EXPECT_EQ(Got.Program, Rows[I].Program) << "line " << Rows[I].Line;
  }
  EXPECT_EQ(Listing.Lines[1].Problem, platform::NoSuchFileText());
  EXPECT_EQ(Listing.Lines[5].Problem, u"blanks around the version (nothing is trimmed)");
  EXPECT_EQ(Listing.Lines[6].Problem, u"leading zeros");
  EXPECT_EQ(Listing.Lines[7].Problem, u"a sign before the version");

  // The winning line of each version is the one the launch itself finds.
  for (const TVersionLine& Line : Listing.Lines) {
    // Empty and refused lines stay in the check, since each is still the first line for its
    // version.
    if (Line.State == S::Ignored || Line.State == S::NeverMatches) continue;
    EXPECT_EQ(Settings.Find(IntToText(Line.Version)).LineNumber, Line.LineNumber) << Line.LineNumber;
  }
}

TEST(VersionLines, AMissingOrUnreadableFileIsSaidSo) {
  TTempFolder Folder;
  TSettingsFile Missing(Folder / u"Start.ini");
  const TVersionListing None = ListVersionLines(Missing, Folder / u"Start.exe");
  EXPECT_FALSE(None.Exists);
  EXPECT_EQ(None.File, Folder / u"Start.ini");
  EXPECT_TRUE(None.Lines.empty());

  // Held by a writer: there, and cannot be read, as the launch finds it.
  WriteFileBytes(Folder.Path() / "Start.ini", "1030=x\n");
  // The writer has to stay in scope until the listing is made, because the lock is what makes the
  // read fail.
  testing_support::THeldForWriting Writer(Folder / u"Start.ini");
  ASSERT_TRUE(Writer.Held());
  TSettingsFile Unreadable(Folder / u"Start.ini");
  const TVersionListing Failed = ListVersionLines(Unreadable, Folder / u"Start.exe");
  EXPECT_TRUE(Failed.Exists);
  EXPECT_EQ(Failed.ErrorKind, EFOpenError::KindName);
  EXPECT_FALSE(Failed.ErrorMessage.empty());
  EXPECT_TRUE(Failed.Lines.empty());
}

// The template the installers put in place names no version, and its
// example line matches none.
TEST(VersionLines, TheSettingsTemplateHasAnExampleAndNoEntry) {
  TSettingsFile Template(platform::ExtractFilePath(platform::ExecutablePath()) + u"Start_Kalventra.ini.template");
  ASSERT_TRUE(Template.Exists());
  // With no version line in the template no program is looked up, so a bare launcher name is
  // enough.
  const TVersionListing Listing = ListVersionLines(Template, u"Start.exe");
  EXPECT_TRUE(Listing.Lines.empty());
  EXPECT_FALSE(Listing.HandOverLine.has_value());
  // Among its first lines, a version line to copy once its ";" is gone.
  const TSettingsEntries Entries = Template.Entries();
  ASSERT_FALSE(Entries.Entries.empty());
  const TSettingsEntry& Example = Entries.Entries.front();
  EXPECT_LE(Example.LineNumber, 6);
  ASSERT_FALSE(Example.Name.empty());
  EXPECT_EQ(Example.Name.front(), u';');
  // Dropping the first character must leave a name that a launch would match, or a user who
  // uncomments the example gets a line that never matches.
  EXPECT_TRUE(VersionNamed(Example.Name.substr(1)).has_value()) << TextToUtf8(Example.Name);
  EXPECT_FALSE(Example.Value.empty());
}

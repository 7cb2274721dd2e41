#include "launcher/Start_Kalventra.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Paths.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestFiles.h"

using testing_support::TFakeServices;

namespace {
// Writes a path with '\' and lets the platform's delimiter stand in for it.
Text P(Text APath) {
  for (char16_t& C : APath)
    if (C == u'\\') C = platform::PathDelim;
  return APath;
}
}  // namespace

TEST(LaunchSequence, ProjectFolderFromParameterOne) {
  const std::vector<std::pair<Text, Text>> Cases = {
      {u"\\P\\DBID.BIN", u"\\P\\"},
      {u"\\P\\DBID.DB", u"\\P\\"},
      {u"\\P", u"\\P\\"},
      {u"\\P\\", u"\\P\\"},
      {u"\\P\\dbid.bin", u"\\P\\dbid.bin\\"},  // letter case counts here
      {u"\\P\\DBID.BINARY\\sub", u"\\P\\DBID.BINARY\\"},
      {u".", u".\\"},
  };
  for (const auto& [Parameter, Expected] : Cases)
    EXPECT_EQ(Start_Kalventra::NormaliseProjectDir(P(Parameter)), P(Expected)) << TextToUtf8(Parameter);
}

TEST(LaunchSequence, TheProgramGetsTheQuotedPathAndFolder) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  Start_Kalventra::LaunchExecutable(P(u"\\Suite\\KALVENTRA.EXE"), P(u"\\Projects\\Harbour\\"));
  ASSERT_EQ(Fake.Started.size(), 1u);
  const platform::TProgramStart& Start = Fake.Started[0];
  EXPECT_EQ(Start.Executable, P(u"\\Suite\\KALVENTRA.EXE"));
  EXPECT_EQ(Start.CommandLine, P(u"\"\\Suite\\KALVENTRA.EXE\" /OPEN=\"\\Projects\\Harbour\""));
  EXPECT_EQ(Start.OpenArgument, P(u"/OPEN=\\Projects\\Harbour"));
  EXPECT_EQ(Start.CurrentFolder, P(u"\\Suite"));
}

TEST(LaunchSequence, APathWithoutFolderGivesAnEmptyCurrentFolder) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  Start_Kalventra::LaunchExecutable(u" KALVENTRA.EXE", P(u".\\"));
  ASSERT_EQ(Fake.Started.size(), 1u);
  EXPECT_EQ(Fake.Started[0].CommandLine, u"\" KALVENTRA.EXE\" /OPEN=\".\"");
  EXPECT_EQ(Fake.Started[0].CurrentFolder, u"");
}

TEST(LaunchSequence, NoParameterEndsAfterTheBusyCursor) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  Start_Kalventra::RunLaunchSequence({});
  EXPECT_EQ(Fake.BusyCursorCalls, 1);
  EXPECT_TRUE(Fake.Dialogs.empty());
  EXPECT_TRUE(Fake.Started.empty());
}

TEST(LaunchSequence, AFolderWithoutIdentifierIsRefusedAsTooOld) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  testing_support::TTempFolder Folder;
  Start_Kalventra::RunLaunchSequence({testing_support::ToText(Folder.Path())});
  ASSERT_EQ(Fake.Dialogs.size(), 1u);
  const auto& Dialog = Fake.Dialogs[0];
  EXPECT_EQ(Dialog.Message, u"Project to old to open with Kalventra or Sondrave");
  EXPECT_EQ(Dialog.Kind, platform::TMsgDlgType::Information);
  EXPECT_EQ(Dialog.Buttons, platform::mbOK);
  EXPECT_EQ(Dialog.HelpContext, 0);
  EXPECT_EQ(Dialog.X, -1);
  EXPECT_EQ(Dialog.Y, -1);
  EXPECT_EQ(Dialog.HelpFile, u"");
  EXPECT_TRUE(Fake.Started.empty());
}

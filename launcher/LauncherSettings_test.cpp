#include "launcher/LauncherSettings.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Exceptions.h"
#include "platform/Paths.h"
#include "tests/support/FileLock.h"
#include "tests/support/TestFiles.h"

using testing_support::TTempFolder;
using testing_support::WriteFileBytes;

namespace {

std::string Utf16Le(std::u16string_view AText) {
  std::string Result = "\xFF\xFE";
  for (const char16_t C : AText) {
    Result += static_cast<char>(C & 0xFF);
    Result += static_cast<char>(C >> 8);
  }
  return Result;
}

std::string Utf16Be(std::u16string_view AText) {
  std::string Result = "\xFE\xFF";
  for (const char16_t C : AText) {
    Result += static_cast<char>(C >> 8);
    Result += static_cast<char>(C & 0xFF);
  }
  return Result;
}

}  // namespace

TEST(LauncherSettings, TheFileIsTheLaunchersPathWithIni) {
  const Text D(1, platform::PathDelim);
  EXPECT_EQ(SettingsFilePath(D + u"suite" + D + u"Start.exe"), D + u"suite" + D + u"Start.ini");
  EXPECT_EQ(SettingsFilePath(D + u"suite.d" + D + u"Start_Kalventra"), D + u"suite.d" + D + u"Start_Kalventra.ini");
}

TEST(LauncherSettings, LookupFollowsTheLineRules) {
  struct Case {
    const char* Name;
    std::string Content;
    int32_t Version;
    Text Expected;
  };
  const std::vector<Case> Cases = {
      {"plain", "1030=C:\\Suite\\KALVENTRA.EXE\r\n", 1030, u"C:\\Suite\\KALVENTRA.EXE"},
      {"blank before equals", "1030 =C:\\x.exe\r\n", 1030, u""},
      {"empty value", "1030=\r\n1030=C:\\later.exe\r\n", 1030, u""},
      {"first of two", "1030=C:\\first.exe\n1030=C:\\second.exe\n", 1030, u"C:\\first.exe"},
      {"value starting with a blank", "1030= C:\\x.exe", 1030, u" C:\\x.exe"},
      {"inside a section, lone CR ends", "[Suite]\r1029=a\r1030=b\r", 1030, u"b"},
      {"leading zero is another name", "01030=C:\\x.exe\n", 1030, u""},
      {"negative version", "-5=C:\\neg.exe\n", -5, u"C:\\neg.exe"},
      {"NUL ends the text", std::string("1029=a\n\0" "1030=b\n", 15), 1030, u""},
      {"UTF-8 with mark", "\xEF\xBB\xBF" "1030=C:\\\xC3\x84.exe\r\n", 1030, u"C:\\\u00C4.exe"},
      {"UTF-16 LE", Utf16Le(u"1030=C:\\\u65E5.exe\r\n"), 1030, u"C:\\\u65E5.exe"},
      {"UTF-16 BE", Utf16Be(u"1016=C:\\\u65E5.exe\r\n"), 1016, u"C:\\\u65E5.exe"},
      {"lone UTF-16 half", Utf16Le(u"1030=\xD800\r\n"), 1030, Text(1, char16_t(0xD800))},
      {"binary garbage", std::string("\x13\x88\x99=\x01\x80\xFF", 7), 1030, u""},
  };
  for (const Case& C : Cases) {
    TTempFolder Folder;
    WriteFileBytes(Folder.Path() / "Start.ini", C.Content);
    EXPECT_EQ(LookupVersion(LoadSettingsLines(Folder / u"Start.ini"), C.Version), C.Expected) << C.Name;
  }
}

TEST(LauncherSettings, AHugeFileIsReadWhole) {
  TTempFolder Folder;
  std::string Content;
  for (int I = 0; I < 400000; ++I) Content += "garbage line number " + std::to_string(I) + "=\x01\xFF\r\n";
  Content += "1030=C:\\at the end.exe";
  WriteFileBytes(Folder.Path() / "Start.ini", Content);
  const TStringList Lines = LoadSettingsLines(Folder / u"Start.ini");
  EXPECT_EQ(Lines.Count(), 400001);
  EXPECT_EQ(LookupVersion(Lines, 1030), u"C:\\at the end.exe");
  EXPECT_EQ(LookupVersion(Lines, 1031), u"");
}

TEST(LauncherSettings, AFileBeingWrittenCannotBeLoaded) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "Start.ini", "1030=x\n");
  testing_support::THeldForWriting Writer(Folder / u"Start.ini");
  ASSERT_TRUE(Writer.Held());
  EXPECT_THROW(LoadSettingsLines(Folder / u"Start.ini"), EFOpenError);
}

/*
 * Checks how the launcher's settings file is named, decoded, searched and listed. Three tests walk
 * tables of small contents, built as raw bytes so that marks, NULs and broken sequences reach the
 * reader unchanged. Some tests go through a real file and TSettingsFile; others hand a
 * TMemoryStream to the free functions and must set it back to the start before reading. The last
 * test ties the two readers together by looking up the names that ReadSettingsEntries lists.
 */
#include "launcher/LauncherSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Exceptions.h"
#include "core/MemoryStream.h"
#include "platform/AnsiCodePage.h"
#include "platform/PathText.h"
#include "tests/support/FileLock.h"
#include "tests/support/TestFiles.h"

using testing_support::TTempFolder;
using testing_support::WriteFileBytes;

namespace {

// Puts the mark FF FE first, then each unit low byte first: U+65E5 becomes E5 65. Units are not
// checked for pairing, so a lone surrogate half goes in as it is.
std::string Utf16Le(std::u16string_view AText) {
  std::string Result = "\xFF\xFE";
  for (const char16_t C : AText) {
    Result += static_cast<char>(C & 0xFF);
    Result += static_cast<char>(C >> 8);
  }
  return Result;
}

// Here the high byte goes first, after the mark FE FF: U+65E5 becomes 65 E5.
std::string Utf16Be(std::u16string_view AText) {
  std::string Result = "\xFE\xFF";
  for (const char16_t C : AText) {
    Result += static_cast<char>(C >> 8);
    Result += static_cast<char>(C & 0xFF);
  }
  return Result;
}

}  // namespace

// In the second path the only dot belongs to the folder "suite.d", so ".ini" is added to the file
// name and replaces nothing.
TEST(LauncherSettings, TheFileIsTheLaunchersPathWithIni) {
  const Text D(1, platform::PathDelim);
  EXPECT_EQ(SettingsFilePath(D + u"suite" + D + u"Start.exe"), D + u"suite" + D + u"Start.ini");
  EXPECT_EQ(SettingsFilePath(D + u"suite.d" + D + u"Start_Kalventra"), D + u"suite.d" + D + u"Start_Kalventra.ini");
}

TEST(LauncherSettings, LookupFollowsTheLineRules) {
  using E = TSettingsEncoding;
  struct Case {
    const char* Name;
    std::string Content;
    int32_t Version;
    Text Expected;
    int64_t Line;
    // Without a mark this depends on the value too: an ASCII value gives Ansi even if the file is
    // UTF-8 elsewhere, and C3 BC is read as UTF-8 only if no later byte breaks the form, even
    // 70000 letters further on.
    TSettingsEncoding Encoding;
  };
  const std::vector<Case> Cases = {
      {"plain", "1030=C:\\Suite\\KALVENTRA.EXE\r\n", 1030, u"C:\\Suite\\KALVENTRA.EXE", 1, E::Ansi},
      {"blank before equals", "1030 =C:\\x.exe\r\n", 1030, u"", 0, E::Ansi},
      {"empty value: the first line wins", "1030=\r\n1030=C:\\later.exe\r\n", 1030, u"", 1, E::Ansi},
      {"first of two", "1030=C:\\first.exe\n1030=C:\\second.exe\n", 1030, u"C:\\first.exe", 1, E::Ansi},
      {"value starting with a blank", "1030= C:\\x.exe", 1030, u" C:\\x.exe", 1, E::Ansi},
      {"inside a section, lone CR ends", "[Suite]\r1029=a\r1030=b\r", 1030, u"b", 3, E::Ansi},
      {"CR LF is one line end", "a\r\n\r\nb\n\r1030=c\r\n", 1030, u"c", 5, E::Ansi},
      {"a longer name is another name", "10300=x\n1030x=y\n103=z\n1030==w\n", 1030, u"=w", 4, E::Ansi},
      {"leading zero is another name", "01030=C:\\x.exe\n", 1030, u"", 0, E::Ansi},
      {"negative version", "-5=C:\\neg.exe\n", -5, u"C:\\neg.exe", 1, E::Ansi},
      {"NUL ends the text", std::string("1029=a\n\0" "1030=b\n", 15), 1030, u"", 0, E::Ansi},
      {"NUL ends the value", std::string("1030=ab\0c\n", 11), 1030, u"ab", 1, E::Ansi},
      {"UTF-8 with mark", "\xEF\xBB\xBF" "1030=C:\\\xC3\x84.exe\r\n", 1030, u"C:\\\u00C4.exe", 1, E::Utf8},
      {"UTF-16 LE", Utf16Le(u"x\r\n1030=C:\\\u65E5.exe\r\n"), 1030, u"C:\\\u65E5.exe", 2, E::Utf16LE},
      {"UTF-16 BE", Utf16Be(u"1016=C:\\\u65E5.exe\r\n"), 1016, u"C:\\\u65E5.exe", 1, E::Utf16BE},
      {"UTF-16 with an odd last byte", Utf16Le(u"1030=a") + "b", 1030, u"a", 1, E::Utf16LE},
      {"lone UTF-16 half", Utf16Le(u"1030=\xD800\r\n"), 1030, Text(1, char16_t(0xD800)), 1, E::Utf16LE},
      {"binary garbage", std::string("\x13\x88\x99=\x01\x80\xFF", 7), 1030, u"", 0, E::Ansi},
      // Without a mark: UTF-8 where the whole file is, as editors now save
      // it; the code page where it is not.
      {"UTF-8 without a mark", "1030=C:\\S\xC3\xBCite\\x.exe\r\n", 1030, u"C:\\S\u00FCite\\x.exe", 1,
       E::Utf8Unmarked},
      {"code page bytes", "1030=C:\\S\xFCite\r\n", 1030, platform::AnsiToText("C:\\S\xFCite"), 1, E::Ansi},
      {"UTF-8 value, a later line not", "1030=\xC3\xBC\r\n" + std::string(70000, 'a') + "\xFC\r\n", 1030,
       platform::AnsiToText("\xC3\xBC"), 1, E::Ansi},
      {"UTF-8 cut at the end", "1030=\xC3\xBC\r\n\xC3", 1030, platform::AnsiToText("\xC3\xBC"), 1, E::Ansi},
      {"an ASCII value reads alike either way", "1030=C:\\x.exe\r\n\xC3\xBC", 1030, u"C:\\x.exe", 1, E::Ansi},
      {"empty file", "", 1030, u"", 0, E::Ansi},
  };
  for (const Case& C : Cases) {
    TTempFolder Folder;
    WriteFileBytes(Folder.Path() / "Start.ini", C.Content);
    // The settings object lives for this statement only, so its stream is closed before Folder
    // ends.
    const TSettingsMatch Match = TSettingsFile(Folder / u"Start.ini").Find(IntToText(C.Version));
    EXPECT_EQ(Match.Value, C.Expected) << C.Name;
    EXPECT_EQ(Match.LineNumber, C.Line) << C.Name;
    EXPECT_EQ(Match.Encoding, C.Encoding) << C.Name;
  }
}

TEST(LauncherSettings, HandOverLinesMayHaveBlanksAroundTheirEquals) {
  struct Case {
    const char* Name;
    std::string Content;
    Text Expected;
    int64_t Line;
  };
  const std::vector<Case> Cases = {
      {"as written", "wineprefix=/p\n", u"/p", 1},
      {"blanks around", "x=1\nwineprefix = /p\n", u"/p", 2},
      {"tabs and blanks", "WinePrefix\t \t=\t  /my prefix\r\n", u"/my prefix", 1},
      {"blanks after the value are its own", "wineprefix = /p \n", u"/p ", 1},
      {"an equals in the value", "wineprefix = a = b\n", u"a = b", 1},
      {"only blanks: an empty value", "wineprefix =  \n", u"", 1},
      {"the first of two", "wineprefix = /a\nwineprefix=/b\n", u"/a", 1},
      {"blanks before the name: not the line", " wineprefix=/p\n", u"", 0},
      {"no equals", "wineprefix /p\n", u"", 0},
      {"a longer name", "wineprefixes = /p\nwine prefix=/q\n", u"", 0},
      {"UTF-16", Utf16Le(u"wineprefix =\t/\u65E5\r\n"), u"/\u65E5", 1},
  };
  for (const Case& C : Cases) {
    TMemoryStream Stream;
    Stream.Write(C.Content.data(), static_cast<int32_t>(C.Content.size()));
    Stream.SetPosition(0);
    const TSettingsMatch Match = FindSettingLine(Stream, u"wineprefix", TNameForm::BlanksAroundEquals);
    EXPECT_EQ(Match.Value, C.Expected) << C.Name;
    EXPECT_EQ(Match.LineNumber, C.Line) << C.Name;
  }
  // Version lines keep their exact form.
  TMemoryStream Stream;
  const std::string Content = "1030 = C:\\x.exe\n";
  Stream.Write(Content.data(), static_cast<int32_t>(Content.size()));
  Stream.SetPosition(0);
  // The default form takes the name exactly: here it is "1030 " with its blank, which does not
  // equal "1030".
  EXPECT_EQ(FindSettingLine(Stream, u"1030").LineNumber, 0);
}

TEST(LauncherSettings, LinesNamedLikeAWordAreFoundWhateverTheirForm) {
  TMemoryStream Stream;
  const std::string Content =
      "; wineprefix=~/.wine\r\n1030=C:\\wine\\x.exe\r\n  WINE-prefix = /p\r\n\r\n"
      "  # wine=/x\rWineLauncher\nwinery\n1031=y";
  Stream.Write(Content.data(), static_cast<int32_t>(Content.size()));
  Stream.SetPosition(0);
  const std::vector<TSettingsLine> Lines = LinesNamedLike(Stream, u"wine", 8);
  ASSERT_EQ(Lines.size(), 3u);
  EXPECT_EQ(Lines[0].LineNumber, 3);
  EXPECT_EQ(Lines[0].Line, u"  WINE-p");  // kept up to 8 units
  EXPECT_EQ(Lines[1].LineNumber, 6);
  EXPECT_EQ(Lines[1].Line, u"WineLaun");
  EXPECT_EQ(Lines[2].LineNumber, 7);
  EXPECT_EQ(Lines[2].Line, u"winery");
}

TEST(LauncherSettings, AMatchFarIntoAHugeFileIsFoundAcrossReadBlocks) {
  TTempFolder Folder;
  std::string Content;
  // Line ends of both kinds fall on every offset of the read blocks.
  for (int I = 0; I < 400000; ++I) Content += "garbage line number " + std::to_string(I) + (I % 2 ? "=\x01\xFF\r\n" : "\r");
  // The loop wrote 400000 lines, so this one is number 400001. A CR LF split between two blocks
  // and counted twice would give a higher number.
  Content += "1030=C:\\at the end.exe";
  WriteFileBytes(Folder.Path() / "Start.ini", Content);
  TSettingsFile Settings(Folder / u"Start.ini");
  const TSettingsMatch Match = Settings.Find(u"1030");
  EXPECT_EQ(Match.Value, u"C:\\at the end.exe");
  EXPECT_EQ(Match.LineNumber, 400001);
  // Each lookup starts from the front of the file again; this one runs to the end without a match.
  EXPECT_EQ(Settings.Find(u"1031").LineNumber, 0);
}

TEST(LauncherSettings, OneLaunchReadsTheFileOnceAndEveryLookupAnswersFromThatReading) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "Start.ini", "wineprefix=/p\n1030=C:\\first.exe\n");
  TSettingsFile Settings(Folder / u"Start.ini");
  // The constructor keeps only the path, and this first lookup opens the file, so the rewriting
  // has to come after it to prove anything.
  EXPECT_EQ(Settings.Find(u"wineprefix", TNameForm::BlanksAroundEquals).Value, u"/p");
  // Changed meanwhile, the file is not read again: one launch, one reading.
  WriteFileBytes(Folder.Path() / "Start.ini", "1030=C:\\second.exe\n");
  EXPECT_EQ(Settings.Find(u"1030").Value, u"C:\\first.exe");
  EXPECT_EQ(Settings.LinesNamedLike(u"wine").size(), 1u);
}

TEST(LauncherSettings, AFileBeingWrittenCannotBeRead) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "Start.ini", "1030=x\n");
  testing_support::THeldForWriting Writer(Folder / u"Start.ini");
  ASSERT_TRUE(Writer.Held());
  // The first failing read passes on the error itself, so its type can be checked here. A second
  // lookup on the same object would raise a plain Exception with the kept kind and message.
  EXPECT_THROW(TSettingsFile(Folder / u"Start.ini").Find(u"1030"), EFOpenError);
}

// The entries name each line as the lookup reads it: the first entry of a
// name is the line the lookup finds, with the same value.
TEST(LauncherSettings, EntriesAgreeWithTheLookup) {
  struct Case {
    const char* Name;
    std::string Content;
    size_t Entries;
  };
  // An entry needs only an "=": "[S]" and empty lines give none, while ";1030=c" gives one named
  // ";1030", since comments are not passed over as in LinesNamedLike.
  const std::vector<Case> Cases = {
      {"line ends of every kind", "[S]\r\n1029=a\r1030=b\n\n1031=c\r\n\r\n1032=d", 4},
      {"an equals in the value, an empty value", "1030==w\n1031=\n", 2},
      {"names with blanks and signs", "1030 =x\n 1030=y\n+1030=z\n;1030=c\n", 4},
      {"NUL ends the text", std::string("1029=a\n\0" "1030=b\n", 15), 1},
      {"UTF-8", "\xEF\xBB\xBF" "1030=C:\\\xC3\x84.exe\r\n", 1},
      {"UTF-8 without a mark", "1029=a\n1030=C:\\\xC3\x84.exe\r\n", 2},
      {"UTF-16 LE", Utf16Le(u"x\r\n1030=C:\\\u65E5.exe\r\n1031=\u00C4"), 2},
      {"UTF-16 BE", Utf16Be(u"1016=C:\\\u65E5.exe\r\n"), 1},
  };
  for (const Case& C : Cases) {
    TMemoryStream Stream;
    Stream.Write(C.Content.data(), static_cast<int32_t>(C.Content.size()));
    Stream.SetPosition(0);
    const TSettingsEntries Entries = ReadSettingsEntries(Stream);
    EXPECT_EQ(Entries.Entries.size(), C.Entries) << C.Name;
    std::vector<Text> Seen;
    for (const TSettingsEntry& Entry : Entries.Entries) {
      // The lookup stops at the first line of a name, so a later entry of the same name has
      // nothing to be compared with.
      if (std::find(Seen.begin(), Seen.end(), Entry.Name) != Seen.end()) continue;
      Seen.push_back(Entry.Name);
      Stream.SetPosition(0);
      const TSettingsMatch Match = FindSettingLine(Stream, Entry.Name);
      EXPECT_EQ(Match.LineNumber, Entry.LineNumber) << C.Name << ": " << TextToUtf8(Entry.Name);
      EXPECT_EQ(Match.Value, Entry.Value) << C.Name << ": " << TextToUtf8(Entry.Name);
      // Without a mark, the lookup looks at the whole file only for a value
      // that is not ASCII.
      const bool Ascii = std::all_of(Entry.Value.begin(), Entry.Value.end(), [](char16_t U) { return U < 0x80; });
      // In "UTF-8 without a mark" the lookup of 1029 reports Ansi for its value "a" although the
      // entries say Utf8Unmarked, so that pair is left out; the value with U+00C4 is compared.
      if (Entries.Encoding != TSettingsEncoding::Utf8Unmarked || !Ascii) {
        EXPECT_EQ(Match.Encoding, Entries.Encoding) << C.Name;
      }
    }
  }
}

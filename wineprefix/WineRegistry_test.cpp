#include "wineprefix/WineRegistry.h"

#include <gtest/gtest.h>

#include <string>

#include "core/MemoryStream.h"

namespace {

// As Wine saves system.reg: escaped names, non-ASCII letters as \x codes.
const char* const Registry =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Kalventra\\\\Launcher] 1797424593\n"
    "#time=1dd8d5a150bc616\n"
    "@=\"default\"\n"
    "\"InstallDir\"=\"C:\\\\Program Files\\\\Kalventra Launcher\"\n"
    "\"Quoted\"=\"say \\\"hi\\\"\"\n"
    "\"Letters\"=\"C:\\\\L\\xe4unch \\xfc\\\\\\x65e5\\x672c\"\n"
    "\"Expand\"=str(2):\"%ProgramFiles%\\\\x\"\n"
    "\"Number\"=dword:00000001\n"
    "\n"
    "[Software\\\\Kalventra\\\\Launcher\\\\More] 1797424593\n"
    "\"Other\"=\"elsewhere\"\r\n"
    "\n"
    "[Software\\\\K\\xe4se] 1797424593\n"
    "\"Letter\"=\"\\xe4\"\n"
    // A value that reads as a key line from its '[' on.
    "\"Note\"=\"[Software\\\\Nobody] 1\"\n"
    "\"InstallDir\"=\"not the Nobody key's\"\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Kalventra\\\\Launcher] 1797424593\n"
    "\"InstallDir\"=\"C:\\\\Program Files (x86)\\\\Kalventra Launcher\"\n"
    "\n"
    // Wine reads a key's sections into the one key, a later value over an
    // earlier one; it writes none of these itself.
    "[Software\\\\Twice] 1797424593\n"
    "\"V\"=\"first\"\n"
    "\"W\"=\"only in the first\"\n"
    "\"T\"=\"a string at first\"\n"
    "\n"
    "[Software\\\\Between] 1797424593\n"
    "\"V\"=\"between\"\n"
    "\n"
    "[Software\\\\Twice] 1797424594\n"
    "\"V\"=\"second\"\n"
    "\"V\"=\"third\"\n"
    "\"T\"=dword:00000002\n";

struct TCase {
  Text Key;
  Text Name;
  std::optional<Text> Value;
};

const TCase Cases[] = {
    {u"Software\\Kalventra\\Launcher", u"InstallDir", Text(u"C:\\Program Files\\Kalventra Launcher")},
    {u"SOFTWARE\\kalventra\\LAUNCHER", u"installdir", Text(u"C:\\Program Files\\Kalventra Launcher")},
    {u"Software\\Wow6432Node\\Kalventra\\Launcher", u"InstallDir",
     Text(u"C:\\Program Files (x86)\\Kalventra Launcher")},
    {u"Software\\Kalventra\\Launcher", u"", Text(u"default")},
    {u"Software\\Kalventra\\Launcher", u"Quoted", Text(u"say \"hi\"")},
    {u"Software\\Kalventra\\Launcher", u"Letters", Text(u"C:\\Läunch ü\\日本")},
    {u"Software\\Kalventra\\Launcher\\More", u"Other", Text(u"elsewhere")},
    {u"Software\\K\u00e4se", u"Letter", Text(u"\u00e4")},
    {u"Software\\K", u"Letter", std::nullopt},
    // Other types, other keys' values, keys that are not there.
    {u"Software\\Kalventra\\Launcher", u"Expand", std::nullopt},
    {u"Software\\Kalventra\\Launcher", u"Number", std::nullopt},
    {u"Software\\Kalventra\\Launcher", u"Other", std::nullopt},
    {u"Software\\Kalventra", u"InstallDir", std::nullopt},
    {u"Software\\Nobody", u"InstallDir", std::nullopt},
    // Sections of one key: the later line wins.
    {u"Software\\Twice", u"V", Text(u"third")},
    {u"Software\\Twice", u"W", Text(u"only in the first")},
    {u"Software\\Twice", u"T", std::nullopt},
};

}  // namespace

TEST(WineRegistry, StringValuesAreReadAsWineWroteThem) {
  for (const TCase& Case : Cases)
    EXPECT_EQ(wineprefix::RegistryString(Registry, Case.Key, Case.Name), Case.Value)
        << TextToUtf8(Case.Key) << " " << TextToUtf8(Case.Name);
}

// A stream is read a piece at a time, from its end back: wherever a piece
// ends (inside a key line, on its '[', on a line end, inside a value), the
// values are the same.
TEST(WineRegistry, AStreamGivesTheSameValuesWhereverItsPiecesEnd) {
  constexpr size_t PieceSize = 64 * 1024;
  const std::string Whole(Registry);
  for (size_t Cut = 1; Cut < Whole.size(); ++Cut) {
    // A comment after it as long as it takes to begin the last piece Cut bytes into the text.
    const std::string Padded = Whole + ";" + std::string(PieceSize - Whole.size() + Cut - 2, 'x') + "\n";
    TMemoryStream Stream;
    Stream.WriteBuffer(Padded.data(), static_cast<int64_t>(Padded.size()));
    for (const TCase& Case : Cases) {
      Stream.SetPosition(0);
      EXPECT_EQ(wineprefix::RegistryString(Stream, Case.Key, Case.Name), Case.Value)
          << TextToUtf8(Case.Key) << " " << TextToUtf8(Case.Name) << ", piece beginning at " << Cut;
    }
  }
}

// A key's section is read on from its key line, a piece at a time too.
TEST(WineRegistry, ASectionLongerThanAPieceIsReadToItsEnd) {
  constexpr size_t PieceSize = 64 * 1024;
  const std::string KeyLine = "[Software\\\\K] 1797424593\n";
  const std::string Value = "\"V\"=\"value\"\n";
  for (size_t Cut = 0; Cut <= Value.size(); ++Cut) {
    // A comment line that ends the section's first piece Cut bytes into the value's line.
    const std::string Filler = ";" + std::string(PieceSize - KeyLine.size() - Cut - 2, 'x') + "\n";
    const std::string Text = KeyLine + Filler + Value + "[Software\\\\L] 1797424593\n\"V\"=\"other\"\n";
    EXPECT_EQ(wineprefix::RegistryString(Text, u"Software\\K", u"V"), u"value") << "piece ending at " << Cut;
    EXPECT_EQ(wineprefix::RegistryString(Text, u"Software\\L", u"V"), u"other") << "piece ending at " << Cut;
  }
}

TEST(WineRegistry, ATextCutShortGivesNothingRatherThanHalfAValue) {
  EXPECT_EQ(wineprefix::RegistryString("[Software\\\\K] 1\n\"V\"=\"C:\\\\Pro", u"Software\\K", u"V"), std::nullopt);
  EXPECT_EQ(wineprefix::RegistryString("[Software\\\\K", u"Software\\K", u"V"), std::nullopt);
  EXPECT_EQ(wineprefix::RegistryString("", u"Software\\K", u"V"), std::nullopt);
}

// Wine writes no escape for a printable letter, but reads one: such a key
// line is longer than Wine would write it and names the key all the same.
TEST(WineRegistry, AKeyLineWithOtherEscapesNamesItsKey) {
  const std::string Text = "[Software\\\\\\x4b] 1\n\"V\"=\"hex\"\n[Software\\\\\\113] 1\n\"W\"=\"octal\"\n"
                           "[Software\\\\\\K] 1\n\"X\"=\"letter\"\n";
  EXPECT_EQ(wineprefix::RegistryString(Text, u"Software\\K", u"V"), u"hex");
  EXPECT_EQ(wineprefix::RegistryString(Text, u"Software\\K", u"W"), u"octal");
  EXPECT_EQ(wineprefix::RegistryString(Text, u"Software\\K", u"X"), u"letter");
  EXPECT_EQ(wineprefix::RegistryString(Text, u"Software\\L", u"V"), std::nullopt);
}

/*
 * Checks line wrapping against a table of texts with their exact pieces, then the form shown in a
 * box. Each table case is also tested against the general rules: no visible line is wider than
 * asked, and the pieces joined give the text back. Widths count UTF-8 characters, not bytes.
 */
#include "platform/posix/LineWrap.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace platform::posix {
namespace {

// Counts the bytes that start a character, so C3 A4 adds one, not two.
size_t Characters(const std::string& AText) {
  size_t Count = 0;
  for (const char C : AText) Count += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
  return Count;
}

// What a line shows: the blanks and the line break ending it are not seen.
std::string Shown(std::string ALine) {
  // The line break goes first because the blanks stand before it: "ab \n" becomes "ab".
  if (!ALine.empty() && ALine.back() == '\n') ALine.pop_back();
  while (!ALine.empty() && ALine.back() == ' ') ALine.pop_back();
  return ALine;
}

struct TWrapCase {
  const char* Label;
  std::string Text;
  size_t Width;
  std::vector<std::string> Lines;
};

// In "in /a/very/long/path" at width 6, the "v" would be the seventh character, so the line breaks
// before the path and "in " is a piece. The path then has the line alone and is cut after six
// characters, giving "/a/ver". In "a   b" at width 3 the first piece has four characters, but only
// one is visible.
const std::vector<TWrapCase> WrapCases = {
    {"nothing", "", 10, {}},
    {"fits", "short", 10, {"short"}},
    {"fits exactly", "abc def", 7, {"abc def"}},
    {"a word a line", "one two three", 6, {"one ", "two ", "three"}},
    {"two words a line", "one two three", 8, {"one two ", "three"}},
    {"a word longer than a line", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
    {"a long path after a word", "in /a/very/long/path", 6, {"in ", "/a/ver", "y/long", "/path"}},
    {"the text's own line breaks", "first line\nsecond", 20, {"first line\n", "second"}},
    {"an empty line", "a\n\nb", 5, {"a\n", "\n", "b"}},
    {"a blank before a line break", "ab \ncd", 2, {"ab \n", "cd"}},
    {"several blanks", "a   b", 3, {"a   ", "b"}},
    {"blanks at the end", "word   ", 4, {"word   "}},
    {"indented", "  ab cd", 4, {"  ab ", "cd"}},
    {"characters, not bytes", "\xC3\xA4\xC3\xB6\xC3\xBC \xC3\xA4\xC3\xB6\xC3\xBC", 3,
     {"\xC3\xA4\xC3\xB6\xC3\xBC ", "\xC3\xA4\xC3\xB6\xC3\xBC"}},
    {"a long word never split inside a character", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC", 2,
     {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E\xE6\x97\xA5", "\xE6\x9C\xAC"}},
    {"a sentence with paths",
     "The Wine prefix /home/ann/.wine does not exist. Make it with: WINEPREFIX=/home/ann/.wine wineboot -i", 30,
     {"The Wine prefix ", "/home/ann/.wine does not ", "exist. Make it with: ", "WINEPREFIX=/home/ann/.wine ",
      "wineboot -i"}},
};

// GoogleTest finds this by the type's namespace and prints the label instead of the raw members.
void PrintTo(const TWrapCase& ACase, std::ostream* AStream) { *AStream << ACase.Label; }

class WrapLinesCases : public ::testing::TestWithParam<TWrapCase> {};

TEST_P(WrapLinesCases, BreaksAfterBlanksWithinTheWidthAndKeepsEveryCharacter) {
  const TWrapCase& Case = GetParam();
  const std::vector<std::string> Lines = WrapLines(Case.Text, Case.Width);
  EXPECT_EQ(Lines, Case.Lines);
  std::string Joined;
  for (const std::string& Line : Lines) {
    EXPECT_LE(Characters(Shown(Line)), Case.Width) << Line;
    Joined += Line;
  }
  EXPECT_EQ(Joined, Case.Text);
}

INSTANTIATE_TEST_SUITE_P(Texts, WrapLinesCases, ::testing::ValuesIn(WrapCases),
                         [](const ::testing::TestParamInfo<TWrapCase>& AInfo) {
                           // Test names may hold only letters, digits and underscores, so other
                           // characters become underscores. Labels must still differ after that,
                           // or two tests get the same name.
                           std::string Name;
                           for (const char C : std::string(AInfo.param.Label))
                             Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
                           return Name;
                         });

TEST(WrappedForBox, ShowsEachLineWithoutTheBlanksItWasBrokenAt) {
  EXPECT_EQ(WrappedForBox("one two three", 6), "one\ntwo\nthree");
  EXPECT_EQ(WrappedForBox("a\n\nb", 5), "a\n\nb");
  EXPECT_EQ(WrappedForBox("ab \ncd", 2), "ab\ncd");
  EXPECT_EQ(WrappedForBox("", 5), "");
}

TEST(WrappedForBox, ALongMessageEndsWithItsLastWords) {
  std::string Message;
  // Single blanks throughout, so each break later stands for exactly one blank.
  for (int I = 0; I < 40; ++I) Message += "word" + std::to_string(I) + " ";
  Message += "the last words";
  const std::string Box = WrappedForBox(Message, 60);
  EXPECT_EQ(Box.substr(Box.size() - std::string("the last words").size()), "the last words");
  std::istringstream Lines(Box);
  int Count = 0;
  // Bytes equal characters here because the message is plain ASCII.
  for (std::string Line; std::getline(Lines, Line); ++Count) EXPECT_LE(Line.size(), 60u) << Line;
  EXPECT_GT(Count, 1);
  std::string Rejoined = Box;
  for (char& C : Rejoined)
    if (C == '\n') C = ' ';
  // Turning each break back into a blank restores the message, which shows that no word was lost
  // or cut.
  EXPECT_EQ(Rejoined, Message);
}

}  // namespace
}  // namespace platform::posix

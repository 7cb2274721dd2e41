/*
 * Checks the choice of decoder for text files and the splitting of command lines, both through
 * tables of input and expected result. Latin1 is passed as the ANSI decoder, which makes the
 * fallback's result independent of the system's code page.
 */
#include "core/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
Text Latin1(std::string_view ABytes) {
  Text Result;
  // Without the unsigned step a signed char 0xC4 would widen to 0xFFC4.
  for (const char C : ABytes) Result += static_cast<char16_t>(static_cast<unsigned char>(C));
  return Result;
}
}  // namespace

TEST(DecodeTextFile, ChoosesTheEncodingByByteOrderMark) {
  struct Case {
    std::string Bytes;
    Text Expected;
  };
  // Inputs with zero bytes are built with an explicit length, since a plain literal would end at
  // the first zero.
  const std::vector<Case> Cases = {
      {"plain", u"plain"},
      {"\xEF\xBB\xBF\xC3\x84=1", u"\u00C4=1"},
      {std::string("\xFF\xFE\xC4\x00=\x00", 6), u"\u00C4="},
      {std::string("\xFE\xFF\x00\xC4\x00=", 6), u"\u00C4="},
      {std::string("\xFF\xFE\x00\xD8", 4), Text(1, char16_t(0xD800))},  // a lone half stays as it is
      {std::string("\xFF\xFE\x41\x00\x42", 5), u"A"},                    // an odd last byte is dropped
      {std::string("ab\0cd", 5), u"ab"},                                  // a NUL ends the text
      {"\xC4", u"\u00C4"},                                               // no mark: the ANSI decoder
  };
  for (const Case& C : Cases) EXPECT_EQ(DecodeTextFile(C.Bytes, &Latin1), C.Expected);
}

TEST(SplitCommandLine, QuotesGroupBlanksAndAreRemoved) {
  struct Case {
    Text Line;
    std::vector<Text> Expected;
  };
  // A backslash before the closing quote stays in the argument, and an empty quoted argument
  // disappears instead of giving an empty element.
  const std::vector<Case> Cases = {
      {u"launcher.exe", {u"launcher.exe"}},
      {u"\"C:\\Program Files\\L.exe\" D:\\P", {u"C:\\Program Files\\L.exe", u"D:\\P"}},
      {u"L.exe \"D:\\My Projects\\P\\\"", {u"L.exe", u"D:\\My Projects\\P\\"}},
      {u"L.exe D:\\My\" \"Projects x", {u"L.exe", u"D:\\My Projects", u"x"}},
      {u"L.exe \"\" D:\\P", {u"L.exe", u"D:\\P"}},
      {u"  L.exe\t\"unterminated arg", {u"L.exe", u"unterminated arg"}},
      {u"", {}},
  };
  for (const Case& C : Cases) EXPECT_EQ(SplitCommandLine(C.Line), C.Expected) << TextToUtf8(C.Line);
}

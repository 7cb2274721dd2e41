/*
 * Pins the contracts of the text conversions with literal bytes and code units, so an encoder and
 * decoder that are wrong in the same way can't vouch for each other. The piecewise UTF-8 check is
 * instead held against the whole-string one, which a small table of known sequences anchors. The
 * tests share no state and can run in any order.
 */
#include "core/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Text, Utf8RoundTripKeepsEveryPlane) {
  // One character for each UTF-8 length from one to four bytes; the last is a surrogate pair in
  // UTF-16 and must come out as a single four-byte sequence.
  const Text Sample = u"A\u00C4\u65E5\U0001F600";
  EXPECT_EQ(TextToUtf8(Sample), "A\xC3\x84\xE6\x97\xA5\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToText(TextToUtf8(Sample)), Sample);
}

TEST(Text, MalformedInputBecomesReplacementCharacters) {
  EXPECT_EQ(TextToUtf8(Text(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  struct Case {
    const char* Bytes;
    bool Valid;
  };
  for (const Case& C : {Case{"plain", true}, Case{"\xC3\x84", true}, Case{"\xC3", false},
                        Case{"\xC0\x80", false} /* overlong */, Case{"\xED\xA0\x80", false} /* surrogate */,
                        Case{"\xF4\x90\x80\x80", false} /* above U+10FFFF */, Case{"\xE4", false}}) {
    EXPECT_EQ(IsValidUtf8(C.Bytes), C.Valid) << C.Bytes;
    // Only the presence of U+FFFD is required, so how many a malformed sequence yields is left
    // open.
    if (!C.Valid) {
      EXPECT_NE(Utf8ToText(C.Bytes).find(u'\uFFFD'), Text::npos) << C.Bytes;
    }
  }
}

TEST(Text, TheCheckFedInPiecesAgreesWithTheWholeCheck) {
  // Each lead byte with the continuation bytes at the edges of the ranges
  // that matter, then the sample cut at every point.
  const unsigned char Edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  std::vector<std::string> Samples;
  // The length, 2 + Lead % 4, runs from two to five bytes, so some samples stop inside a sequence:
  // lead 0xE1 gives three bytes, a whole sequence when both continuations fit, while 0xF4 gives
  // two and stays cut short.
  for (int Lead = 0; Lead < 256; ++Lead)
    for (const unsigned char A : Edges)
      for (const unsigned char B : {0x80, 0xBF, 0x41})
        Samples.push_back(std::string{char(Lead), char(A), char(B), char(0x80), 'x'}.substr(0, 2 + Lead % 4));
  for (const std::string& Sample : Samples) {
    for (size_t Cut = 0; Cut <= Sample.size(); ++Cut) {
      TUtf8Check Check;
      Check.Feed(std::string_view(Sample).substr(0, Cut));
      Check.Feed(std::string_view(Sample).substr(Cut));
      ASSERT_EQ(Check.Valid(), IsValidUtf8(Sample)) << testing::PrintToString(Sample) << " cut at " << Cut;
    }
  }
  TUtf8Check Ascii;
  Ascii.Feed("1030=C:\\x.exe");
  EXPECT_TRUE(Ascii.Valid());
  EXPECT_FALSE(Ascii.SawNonAscii());
  TUtf8Check Cut;
  Cut.Feed("\xC3");
  EXPECT_FALSE(Cut.Valid());
  Cut.Feed("\x9C");
  EXPECT_TRUE(Cut.Valid());
  EXPECT_TRUE(Cut.SawNonAscii());
}

TEST(Text, Windows1252MapsTheHighControlRange) {
  // 0x81 is unassigned and maps to itself, while its neighbour 0x80 becomes U+20AC.
  EXPECT_EQ(Windows1252ToText("\x80\x81\x9F\xC4\xFF"), u"\u20AC\u0081\u0178\u00C4\u00FF");
}

TEST(Text, AsciiCaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(AsciiUpperCase(u"kalventra.exe \u00E4"), u"KALVENTRA.EXE \u00E4");
  EXPECT_EQ(AsciiLowerCase(u"KALVENTRA.EXE \u00C4"), u"kalventra.exe \u00C4");
  EXPECT_TRUE(SameTextAscii(u"Dbid.Bin", u"DBID.BIN"));
  EXPECT_FALSE(SameTextAscii(u"\u00E4", u"\u00C4"));
  EXPECT_FALSE(SameTextAscii(u"DBID.BI", u"DBID.BIN"));
}

TEST(Text, IntToTextWritesPlainDecimal) {
  EXPECT_EQ(IntToText(1030), u"1030");
  EXPECT_EQ(IntToText(-1), u"-1");
  // The minimum has no positive counterpart in int64_t, so negating it before writing digits would
  // overflow.
  EXPECT_EQ(IntToText(INT64_MIN), u"-9223372036854775808");
}

TEST(Text, SystemNameBytesSurviveTheRoundTripWhateverTheyAre) {
  for (const std::string& Bytes : {std::string("caf\xE9"), std::string("\xC3\x84rger \xE6\x97\xA5"),
                                  std::string("\xED\xA0\x80 \xC0\x80 \xFF\xFE"), std::string("\x80", 1)}) {
    const Text Name = NativeBytesToText(Bytes);
    EXPECT_EQ(TextToNativeBytes(Name), Bytes);
    // A replacement character would mean that the original byte was lost; 0xE9 must become U+DCE9
    // instead.
    EXPECT_EQ(Name.find(u'\uFFFD'), Text::npos);
  }
  EXPECT_EQ(NativeBytesToText("caf\xC3\xA9"), u"caf\u00E9");
  // Only the escapes go back to single bytes; another lone half cannot.
  EXPECT_EQ(TextToNativeBytes(Text(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

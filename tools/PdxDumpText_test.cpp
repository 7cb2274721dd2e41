/*
 * Checks the decoding of table texts in single-byte and double-byte code pages, the escapes for
 * bytes that do not decode, and the fallback to the ANSI code page.
 */
#include "tools/PdxDumpText.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/AnsiCodePage.h"

TEST(PdxDumpText, TextsInTheTablesCodePage) {
  const struct {
    uint16_t CodePage;
    const char* Stored;
    // The bytes 9B D5 appear under both 850 and 437 with different results, so ignoring the code
    // page number would fail.
    const char* Expected;
  } Cases[] = {
      {850, "M\x81ller", "M\xC3\xBCller"},               // DOS Latin 1: Müller
      {850, "\x9B\xD5", "\xC3\xB8\xC4\xB1"},             // ø ı
      {437, "\x9B\xD5", "\xC2\xA2\xE2\x95\x92"},         // DOS US: ¢ ╒
      {1252, "\x80 caf\xE9", "\xE2\x82\xAC caf\xC3\xA9"},  // € café
      {1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},  // При
      {936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文
      {936, "plain", "plain"},
      {936, "", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.CodePage);
    TTableText Texts(Case.CodePage);
    ASSERT_TRUE(Texts.Known());
    EXPECT_EQ(Texts.CodePage(), Case.CodePage);
    EXPECT_EQ(Texts.Utf8(Case.Stored), Case.Expected);
  }
}

TEST(PdxDumpText, BytesTheCodePageDoesNotMapAreShownByValue) {
  TTableText Chinese(936);
  // A lead byte with a trail byte that cannot follow it, and one cut short
  // at the end.
  EXPECT_EQ(Chinese.Utf8("a\x81 b"), "a\\x81 b");
  // D6 D0 is a whole character; CE then has no second byte and is escaped.
  EXPECT_EQ(Chinese.Utf8("\xD6\xD0\xCE"), "\xE4\xB8\xAD\\xCE");
  // Pairs are taken from the left: CE D6 forms a character and D0 is left over.
  EXPECT_EQ(Chinese.Utf8("\xCE\xD6\xD0"), "\xE6\xB2\x83\\xD0");
}

TEST(PdxDumpText, WithoutAKnownCodePageTextsGoThroughTheAnsiCodePage) {
  // Both numbers fall back to the ANSI code page, but only 12 was asked for in vain, so Known() is
  // false for it alone.
  for (const uint16_t CodePage : {uint16_t{0}, uint16_t{12}}) {
    TTableText Texts(CodePage);
    EXPECT_EQ(Texts.Known(), CodePage == 0);
    EXPECT_EQ(Texts.CodePage(), 0);
    EXPECT_EQ(Texts.Utf8("\xE9t\xE9"), TextToUtf8(platform::AnsiToText("\xE9t\xE9")));
    EXPECT_EQ(Texts.Utf8("ascii"), "ascii");
  }
}

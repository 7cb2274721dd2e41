#include "core/Json.h"

#include <gtest/gtest.h>

TEST(Json, StringsAreEscapedSoAnyTextSurvives) {
  EXPECT_EQ(JsonString(u"C:\\Suite\\\"x\".exe"), u"\"C:\\\\Suite\\\\\\\"x\\\".exe\"");
  EXPECT_EQ(JsonString(u"a\r\nb\t\x01"), u"\"a\\r\\nb\\t\\u0001\"");
  EXPECT_EQ(JsonString(u"\u65E5\U0001F600"), u"\"\u65E5\U0001F600\"");
  EXPECT_EQ(JsonString(Text(1, char16_t(0xDCE9))), u"\"\\udce9\"");
  EXPECT_EQ(JsonString(u""), u"\"\"");
}

/*
 * Compares complete output texts, so a misplaced comma, a blank or a wrong escape fails the test.
 */
#include "core/Json.h"

#include <gtest/gtest.h>

TEST(Json, StringsAreEscapedSoAnyTextSurvives) {
  EXPECT_EQ(JsonString(u"C:\\Suite\\\"x\".exe"), u"\"C:\\\\Suite\\\\\\\"x\\\".exe\"");
  EXPECT_EQ(JsonString(u"a\r\nb\t\x01"), u"\"a\\r\\nb\\t\\u0001\"");
  // U+1F600 takes two UTF-16 units, which must come through unescaped as a pair.
  EXPECT_EQ(JsonString(u"\u65E5\U0001F600"), u"\"\u65E5\U0001F600\"");
  // Half of a pair on its own becomes an escape.
  EXPECT_EQ(JsonString(Text(1, char16_t(0xDCE9))), u"\"\\udce9\"");
  EXPECT_EQ(JsonString(u""), u"\"\"");
}

TEST(Json, TheWriterPutsCommasBetweenMembersAndElementsOnly) {
  TJsonWriter Writer;
  Writer.BeginObject().Key(u"name").String(u"a\"b").Key(u"count").Number(-12).Key(u"list").BeginArray();
  // Empty containers follow other elements here, to show that closing one restores the comma state
  // of the outer array.
  Writer.Bool(true).Null().BeginObject().EndObject().BeginArray().EndArray().Json(u"1.50").EndArray();
  Writer.Key(u"nested").Json(u"{\"x\":1}").Key(u"empty").BeginArray().EndArray().EndObject();
  EXPECT_EQ(Writer.Result(),
            u"{\"name\":\"a\\\"b\",\"count\":-12,\"list\":[true,null,{},[],1.50],\"nested\":{\"x\":1},\"empty\":[]}");
}

TEST(Json, AClearedWriterStartsAFreshText) {
  TJsonWriter Writer;
  Writer.BeginArray().Number(1).Number(2);
  // Cleared with the array still open: its nesting level must not survive.
  Writer.Clear();
  Writer.BeginArray().Number(3).EndArray();
  EXPECT_EQ(Writer.Result(), u"[3]");
}

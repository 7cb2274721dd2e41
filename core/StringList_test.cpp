/*
 * Checks line splitting, access outside the range and name lookup, each on a fresh list filled
 * through SetText or AddObject.
 */
#include "core/StringList.h"

#include <gtest/gtest.h>

#include <vector>

TEST(StringList, SplitsAtEveryKindOfLineEnd) {
  TStringList List;
  List.SetText(u"a\r\nb\nc\rd\r\r\ne\n");
  const std::vector<Text> Expected = {u"a", u"b", u"c", u"d", u"", u"e"};
  ASSERT_EQ(List.Count(), static_cast<int32_t>(Expected.size()));
  for (size_t I = 0; I < Expected.size(); ++I) EXPECT_EQ(List.Strings(static_cast<int32_t>(I)), Expected[I]);
}

TEST(StringList, OutOfRangeGivesEmptyValues) {
  TStringList List;
  List.AddObject(u"file", 42);
  EXPECT_EQ(List.Objects(0), 42);
  EXPECT_EQ(List.Strings(1), u"");
  EXPECT_EQ(List.Strings(-1), u"");
  EXPECT_EQ(List.Objects(1), 0);
}

TEST(StringList, ValuesTakesTheFirstLineWhoseNameMatches) {
  TStringList List;
  List.SetText(u"[Suite]\r\nnothing here\r\n1030 =C:\\blank.exe\r\nAbc=first\r\nabc=second\r\n1030==x\r\n");
  EXPECT_EQ(List.Values(u"ABC"), u"first");
  // The line "1030 =..." does not match because its name keeps the blank. The later "1030==x"
  // does, and as the first '=' splits it, the second belongs to the value.
  EXPECT_EQ(List.Values(u"1030"), u"=x");
  EXPECT_EQ(List.Values(u"missing"), u"");
  EXPECT_EQ(List.Values(u"1030 "), u"C:\\blank.exe");
}

/*
 * Checks the text forms of stored values against known results: BCD decimals, dates, times,
 * timestamps, doubles and bytes. Stored bytes are written as hexadecimal text and turned back by
 * the two helpers, or encoded by the test support. The last test needs no table of expected dates,
 * as it counts its own calendar forward beside the code under test.
 */
#include "tools/PdxDumpValues.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/ParadoxTables.h"

namespace {

std::string FromHex(const std::string& AHex) {
  std::string Result;
  for (size_t I = 0; I + 1 < AHex.size(); I += 2) Result += static_cast<char>(std::stoi(AHex.substr(I, 2), nullptr, 16));
  return Result;
}

// The pointer is good only while AText lives. A temporary passed here lasts to the end of the full
// expression, so the call that reads the bytes must stand in that expression.
const uint8_t* Bytes(const std::string& AText) { return reinterpret_cast<const uint8_t*>(AText.data()); }

}  // namespace

TEST(PdxDumpValues, BcdAsExactDecimals) {
  // Stored forms as pxlib writes them.
  const struct {
    // 17 bytes: the top bit of the first gives the sign, the other 16 hold 32 digits. In
    // 42ff...edcb that bit is clear, so e, d, c, b are 15 minus 1, 2, 3, 4, and two decimals make
    // -12.34.
    const char* Stored;
    int Decimals;
    const char* Expected;
  } Cases[] = {
      {"c200000000000000000000000000011111", 2, "111.11"},
      {"42ffffffffffffffffffffffffffffedcb", 2, "-12.34"},
      {"c200000000000000000000000000000000", 2, "0.00"},
      {"c200000000000000000000000000000005", 2, "0.05"},
      {"42fffffffffffffffffffffffffffffffe", 2, "-0.01"},
      {"c212345678901234567890123456789012", 2, "123456789012345678901234567890.12"},
      {"c000000000000000000000000000000007", 0, "7"},
      {"c099999999999999999999999999999999", 0, "99999999999999999999999999999999"},
      {"c012345678901234567890123456789012", 32, "0.12345678901234567890123456789012"},
      {"42ffffffffffffffffffffffffffffffff", 4, "0.0000"},  // a negative zero reads as zero
      {"c200000000000000000000000000001010", 4, "0.1010"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Stored);
    std::string Text;
    ASSERT_TRUE(BcdText(Bytes(FromHex(Case.Stored)), Case.Decimals, Text));
    EXPECT_EQ(Text, Case.Expected);
  }
  std::string Text;
  EXPECT_FALSE(BcdText(Bytes(FromHex("c20000000000000000000000000000000a")), 2, Text));
  EXPECT_FALSE(BcdText(Bytes(FromHex("420000000000000000000000000000000f")), 2, Text));  // a negative's 0 digit is f
  EXPECT_FALSE(BcdText(Bytes(FromHex("c200000000000000000000000000000001")), 33, Text));
}

TEST(PdxDumpValues, DatesOutsideTheYearsOneTo9999AreNamedByTheirCount) {
  EXPECT_EQ(DateText(1), "0001-01-01");
  EXPECT_EQ(DateText(730120), "2000-01-01");
  EXPECT_EQ(DateText(3652059), "9999-12-31");
  EXPECT_EQ(DateText(0), "day:0");
  EXPECT_EQ(DateText(-1), "day:-1");
  EXPECT_EQ(DateText(3652060), "day:3652060");

  constexpr double Day = 86400000;
  EXPECT_EQ(TimestampText(Day), "0001-01-01T00:00:00");
  // 45296789 is 12 * 3600000 + 34 * 60000 + 56 * 1000 + 789.
  EXPECT_EQ(TimestampText(730120 * Day + 45296789), "2000-01-01T12:34:56.789");
  EXPECT_EQ(TimestampText(3652060 * Day - 1), "9999-12-31T23:59:59.999");
  EXPECT_EQ(TimestampText(0), "ms:0");
  // Day 1 starts at 86400000, so one millisecond less has no date.
  EXPECT_EQ(TimestampText(Day - 1), "ms:86399999");
  EXPECT_EQ(TimestampText(-5 * Day), "ms:-432000000");
  EXPECT_EQ(TimestampText(3652060 * Day), "ms:315537984000000");
  EXPECT_EQ(TimestampText(1e300), "ms:1e+300");

  EXPECT_EQ(TimeText(0), "00:00:00");
  EXPECT_EQ(TimeText(3723004), "01:02:03.004");
  EXPECT_EQ(TimeText(86400000), "ms:86400000");
  EXPECT_EQ(TimeText(-1), "ms:-1");
}

TEST(PdxDumpValues, StoredDoublesAndBytes) {
  for (const double Value : {0.0, 1.0, -1.0, 2.5, -12.5, 1e-300, 123456.789}) {
    EXPECT_EQ(DecodeDouble(Bytes(testing_support::EncodeNumber(Value))), Value);
    EXPECT_EQ(std::stod(NumberText(Value)), Value);
  }
  EXPECT_EQ(NumberText(0.1), "0.1");
  // The length is given because the literal starts with a zero byte, which would otherwise end it.
  EXPECT_EQ(HexText(Bytes(std::string("\x00\x0f\xa0\xff", 4)), 4), "000fa0ff");
  EXPECT_EQ(HexText(nullptr, 0), "");
}

TEST(PdxDumpValues, EveryDayOfTheYearsOneTo9999IsItsIsoDate) {
  // Day by day, the calendar counted on: leap years every 4th, not every
  // 100th, but every 400th.
  int Year = 1, Month = 1, Day = 1;
  char Expected[40];
  for (int64_t Count = 1; Count <= 3652059; ++Count) {
    std::snprintf(Expected, sizeof Expected, "%04d-%02d-%02d", Year, Month, Day);
    // ASSERT stops at the first wrong day, where EXPECT could report millions.
    ASSERT_EQ(DateText(Count), Expected) << Count;
    const bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    const int Days[] = {31, Leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (++Day > Days[Month - 1]) {
      Day = 1;
      if (++Month > 12) {
        Month = 1;
        ++Year;
      }
    }
  }
  // Year reaches 10000 only if the days counted fill 9999 years exactly.
  EXPECT_EQ(Year, 10000);
  EXPECT_EQ(DateText(3652060), "day:3652060");
  EXPECT_EQ(DateText(0), "day:0");
}

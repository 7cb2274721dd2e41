/*
 * Checks number and date conversions in both directions, with the expected values written out.
 * Most tests build their own settings and pass them in; the last one goes through the process-wide
 * settings and counts how often their source is called.
 */
#include "core/Conversions.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Exceptions.h"

namespace {
// The pattern keeps its slashes although dates here use dots: "/" in a pattern stands for
// DateSeparator, so output reads 29.02.2024.
TFormatSettings German() {
  TFormatSettings Settings;
  Settings.DecimalSeparator = u',';
  Settings.DateSeparator = u'.';
  Settings.ShortDateFormat = u"dd/mm/yyyy";
  return Settings;
}
}  // namespace

TEST(Conversions, FloatToStrGeneral15Digits) {
  const TFormatSettings Plain;
  EXPECT_EQ(FloatToStr(1.0, Plain), u"1");
  EXPECT_EQ(FloatToStr(-12.5, Plain), u"-12.5");
  // The sum is slightly above 0.3 as a double; 15 significant digits round the excess away.
  EXPECT_EQ(FloatToStr(0.1 + 0.2, Plain), u"0.3");
  EXPECT_EQ(FloatToStr(-0.35937499999999994, Plain), u"-0.359375");
  EXPECT_EQ(FloatToStr(1e20, Plain), u"1E+20");
  EXPECT_EQ(FloatToStr(2.5, German()), u"2,5");
}

TEST(Conversions, IntegerParsing) {
  struct Case {
    Text Input;
    bool Ok;
    int32_t Value;
  };
  // Covers both ends of the 32-bit range and the first decimal beyond it. Leading blanks are
  // accepted, but the trailing one in "12 " is refused.
  const std::vector<Case> Cases = {
      {u"1030", true, 1030}, {u"  -5", true, -5}, {u"+7", true, 7},      {u"$1F", true, 31},
      {u"x10", true, 16},    {u"0X10", true, 16}, {u"$FFFFFFFF", true, -1}, {u"2147483647", true, INT32_MAX},
      {u"-2147483648", true, INT32_MIN}, {u"2147483648", false, 0}, {u"", false, 0}, {u"12 ", false, 0},
      {u"1.5", false, 0},    {u"abc", false, 0},  {u"-", false, 0},      {u"$", false, 0},
  };
  for (const Case& C : Cases) {
    int32_t Value = 0;
    EXPECT_EQ(TryStrToInt(C.Input, Value), C.Ok) << TextToUtf8(C.Input);
    if (C.Ok) {
      EXPECT_EQ(Value, C.Value) << TextToUtf8(C.Input);
    }
  }
}

TEST(Conversions, FloatParsingFollowsTheDecimalSeparator) {
  double Value = 0;
  EXPECT_TRUE(TryStrToFloat(u" 2,5 ", Value, German()));
  EXPECT_EQ(Value, 2.5);
  // A dot is refused here rather than skipped, so the text cannot turn into 25.
  EXPECT_FALSE(TryStrToFloat(u"2.5", Value, German()));
  EXPECT_TRUE(TryStrToFloat(u"-1.5E3", Value, TFormatSettings()));
  EXPECT_EQ(Value, -1500.0);
  EXPECT_FALSE(TryStrToFloat(u"", Value, TFormatSettings()));
  EXPECT_FALSE(TryStrToFloat(u"1e999", Value, TFormatSettings()));
}

TEST(Conversions, DatesAndTimesBothWays) {
  const TFormatSettings Settings = German();
  double Value = 0;
  // 2 January 1900 lies three days after day 0, 1899-12-30.
  ASSERT_TRUE(TryStrToDateTime(u"02.01.1900", Value, Settings));
  EXPECT_EQ(Value, 3.0);
  ASSERT_TRUE(TryStrToDateTime(u"30.12.1899 12:00", Value, Settings));
  EXPECT_EQ(Value, 0.5);
  ASSERT_TRUE(TryStrToDateTime(u"29.02.2024", Value, Settings));
  EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy hh:nn:ss", Value + 0.75, Settings), u"29.02.2024 18:00:00");
  EXPECT_FALSE(TryStrToDateTime(u"29.02.2023", Value, Settings));
  EXPECT_FALSE(TryStrToDateTime(u"not a date", Value, Settings));
  EXPECT_FALSE(TryStrToDateTime(u"", Value, Settings));
  EXPECT_EQ(FormatDateTime(u"hh:nn:ss dd/mm/yyyy", 0.0, TFormatSettings()), u"00:00:00 30/12/1899");
  // -693593 is 0001-01-01, the earliest day accepted; the last check goes one day lower and must
  // throw.
  EXPECT_EQ(FormatDateTime(u"d/m/yy", -693593.0, TFormatSettings()), u"1/1/01");
  // The whole part -1 names 29 December, and the fraction 0.25 still counts forward from midnight.
  EXPECT_EQ(FormatDateTime(u"dd hh:nn", -1.25, TFormatSettings()), u"29 06:00");
  EXPECT_THROW(FormatDateTime(u"dd", -693594.0, TFormatSettings()), EConvertError);
}

TEST(Conversions, TheMorningAndAfternoonMarkerTurnsTheClockToTwelveHours) {
  const double OneFourFive = (13 * 3600 + 4 * 60 + 5) / 86400.0;
  TFormatSettings Settings;
  // A marker text unlike "PM" shows where each form gets its text: "ampm" takes it from the
  // settings, while "AM/PM" keeps the pattern's own letters.
  Settings.TimePMString = u"nachm.";
  EXPECT_EQ(FormatDateTime(u"h:nn:ss ampm", OneFourFive, TFormatSettings()), u"1:04:05 PM");
  EXPECT_EQ(FormatDateTime(u"h:nn:ss AMPM", OneFourFive, Settings), u"1:04:05 nachm.");
  // Hour 0 and hour 12 both print as 12; only the marker tells midnight from noon.
  EXPECT_EQ(FormatDateTime(u"hh:nn am/pm", 0.0, Settings), u"12:00 am");
  EXPECT_EQ(FormatDateTime(u"hh:nn AM/PM", 0.5, Settings), u"12:00 PM");
  EXPECT_EQ(FormatDateTime(u"h a/p", 11.0 / 24, Settings), u"11 a");
  EXPECT_EQ(FormatDateTime(u"hh:nn", OneFourFive, Settings), u"13:04");  // no marker: 24 hours
}

namespace {
int SourceAsked = 0;
TFormatSettings CommaSettings() {
  ++SourceAsked;
  TFormatSettings Settings;
  Settings.DecimalSeparator = u',';
  return Settings;
}
}  // namespace

TEST(Conversions, TheLocaleIsLoadedOnlyWhenAConversionAsksForIt) {
  SetFormatSettingsSource(&CommaSettings);
  // Naming a source must not call it yet.
  EXPECT_EQ(SourceAsked, 0);
  EXPECT_EQ(FloatToStr(1.5, FormatSettings()), u"1,5");
  EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
  // Two uses of the settings, but one call: the second was served from the stored copy.
  EXPECT_EQ(SourceAsked, 1);
  // Removing the source also drops the comma settings, so the defaults return without another
  // call.
  SetFormatSettingsSource(nullptr);
  EXPECT_EQ(FormatSettings().DecimalSeparator, u'.');
  EXPECT_EQ(SourceAsked, 1);
}

/*
 * Turns stored Paradox numbers, dates, times, decimals and bytes into text. DateText, TimeText and
 * TimestampText check the range first and hand only valid values to IsoDate and IsoTime; a value
 * outside it is written as its raw count after "day:" or "ms:", so nothing is lost or wrongly
 * shown as a date.
 */
#include "tools/PdxDumpValues.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>


#include "core/HexDigits.h"
namespace {

constexpr int64_t MillisecondsPerDay = 86400000;
// 9999-12-31, counted so that 0001-01-01 is day 1.
constexpr int64_t LastDay = 3652059;

// Day 1 is 0001-01-01 of the proleptic Gregorian calendar.
std::string IsoDate(int64_t ADay) {
  // Years are counted from March, which puts the leap day last. ADay must be at least 1, so the
  // divisions never see a negative number. Day 730120 gives Z 730425, era 4, year 399 of the era
  // and day 306 of the year; the month is then 10 - 9 = 1 and the day 1: 2000-01-01.
  const int64_t Z = ADay + 306 - 1;  // days since 0000-03-01
  const int64_t Era = Z / 146097;
  const int64_t DayOfEra = Z - Era * 146097;
  const int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const int64_t MonthShifted = (5 * DayOfYear + 2) / 153;
  const int64_t Day = DayOfYear - (153 * MonthShifted + 2) / 5 + 1;
  const int64_t Month = MonthShifted < 10 ? MonthShifted + 3 : MonthShifted - 9;
  const int64_t Year = YearOfEra + Era * 400 + (Month <= 2 ? 1 : 0);
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02d", static_cast<int>(Year), static_cast<int>(Month),
                static_cast<int>(Day));
  return Buffer;
}

std::string IsoTime(int64_t AMilliseconds) {
  char Buffer[32];
  const auto Seconds = static_cast<int>(AMilliseconds / 1000);
  const auto Rest = static_cast<int>(AMilliseconds % 1000);
  if (Rest == 0) std::snprintf(Buffer, sizeof Buffer, "%02d:%02d:%02d", Seconds / 3600, Seconds / 60 % 60, Seconds % 60);
  else std::snprintf(Buffer, sizeof Buffer, "%02d:%02d:%02d.%03d", Seconds / 3600, Seconds / 60 % 60, Seconds % 60, Rest);
  return Buffer;
}

}  // namespace

double DecodeDouble(const uint8_t* ABytes) {
  uint64_t Bits = 0;
  for (int I = 0; I < 8; ++I) Bits = Bits << 8 | ABytes[I];
  // Stored highest byte first, with the sign bit flipped for positive numbers and all bits flipped
  // for negative ones. So 2.5, 4004... in IEEE form, is stored as C004..., and -2.5 as 3FFB
  // FFFF....
  Bits = (Bits >> 63) != 0 ? Bits & ~(uint64_t{1} << 63) : ~Bits;
  double Value;
  std::memcpy(&Value, &Bits, sizeof Value);
  return Value;
}

std::string NumberText(double AValue) {
  char Buffer[32];
  // to_chars gives the shortest text that reads back as the same double, at most 24 characters.
  const auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, AValue).ptr;
  return std::string(Buffer, End);
}

std::string DateText(int64_t ADay) {
  if (ADay < 1 || ADay > LastDay) return "day:" + std::to_string(ADay);
  return IsoDate(ADay);
}

std::string TimeText(int64_t AMilliseconds) {
  if (AMilliseconds < 0 || AMilliseconds >= MillisecondsPerDay) return "ms:" + std::to_string(AMilliseconds);
  return IsoTime(AMilliseconds);
}

std::string TimestampText(double AMilliseconds) {
  // Whole milliseconds from day 1 to the end of day LastDay.
  const double Rounded = std::round(AMilliseconds);
  // Written as a negated range check so that NaN, which fails both comparisons, also ends up here.
  if (!(Rounded >= double{MillisecondsPerDay} && Rounded < double{(LastDay + 1) * MillisecondsPerDay})) {
    // Whole counts in full, as a date's day count is.
    const bool Whole = Rounded == AMilliseconds && std::fabs(AMilliseconds) < 0x1p53;
    return "ms:" + (Whole ? std::to_string(static_cast<int64_t>(AMilliseconds)) : NumberText(AMilliseconds));
  }
  const auto Milliseconds = static_cast<int64_t>(Rounded);
  const int64_t Day = Milliseconds / MillisecondsPerDay;
  return IsoDate(Day) + "T" + IsoTime(Milliseconds - Day * MillisecondsPerDay);
}

// ABytes must hold 17 bytes; AText is left alone on false. With two decimals, digits ending in 12
// 34 give 12.34; for -12.34 they are stored as ED CB after bytes of FF.
bool BcdText(const uint8_t* ABytes, int ADecimals, std::string& AText) {
  constexpr int Digits = 32;
  if (ADecimals < 0 || ADecimals > Digits) return false;
  // The sign bit is set for values of 0 and above; below 0 every digit is
  // stored as 15 minus itself.
  const bool Negative = (ABytes[0] & 0x80) == 0;
  std::string Integer, Fraction;
  bool NonZero = false;
  for (int I = 0; I < Digits; ++I) {
    const uint8_t Byte = ABytes[1 + I / 2];
    int Digit = I % 2 == 0 ? Byte >> 4 : Byte & 15;
    if (Negative) Digit = 15 - Digit;
    if (Digit > 9) return false;
    NonZero = NonZero || Digit != 0;
    // The last ADecimals digits form the fraction and keep their zeros; leading zeros of the
    // integer part are dropped.
    if (I >= Digits - ADecimals) Fraction += static_cast<char>('0' + Digit);
    else if (!Integer.empty() || Digit != 0) Integer += static_cast<char>('0' + Digit);
  }
  AText.clear();
  // A zero stored as negative gets no minus sign.
  if (Negative && NonZero) AText += '-';
  if (Integer.empty()) AText += '0';
  else AText += Integer;
  if (!Fraction.empty()) {
    AText += '.';
    AText += Fraction;
  }
  return true;
}

std::string HexText(const uint8_t* ABytes, size_t ACount) {
  std::string Result(2 * ACount, '0');
  for (size_t I = 0; I < ACount; ++I) {
    Result[2 * I] = LowerHexDigit(ABytes[I] >> 4);
    Result[2 * I + 1] = LowerHexDigit(ABytes[I]);
  }
  return Result;
}

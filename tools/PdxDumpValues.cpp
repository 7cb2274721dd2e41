#include "tools/PdxDumpValues.h"

#include <charconv>
#include <cmath>
#include <cstring>


#include "core/HexDigits.h"
namespace {

constexpr int64_t MillisecondsPerDay = 86400000;
// 9999-12-31, counted so that 0001-01-01 is day 1.
constexpr int64_t LastDay = 3652059;

// Two decimal digits of AValue (0 to 99) at ATo.
void PutTwo(char* ATo, int32_t AValue) {
  ATo[0] = static_cast<char>('0' + AValue / 10);
  ATo[1] = static_cast<char>('0' + AValue % 10);
}

// Day 1 is 0001-01-01 of the proleptic Gregorian calendar; ADay lies in the
// years 1 to 9999. Year, month and day by multiplications and shifts alone
// (Neri and Schneider's Euclidean affine functions), on the calendar whose
// years start on March 1st, as every date of a table is written.
void AppendIsoDate(std::string& AText, int64_t ADay) {
  const auto N = static_cast<uint32_t>(ADay + 306 - 1);  // days since 0000-03-01
  const uint32_t N1 = 4 * N + 3;
  const uint32_t Century = N1 / 146097;
  const uint32_t N2 = N1 % 146097 / 4 * 4 + 3;
  const uint64_t P2 = uint64_t{2939745} * N2;
  const auto YearOfCentury = static_cast<uint32_t>(P2 >> 32);
  const uint32_t DayOfYear = static_cast<uint32_t>(P2) / 2939745 / 4;
  const uint32_t N3 = 2141 * DayOfYear + 197913;
  const bool January = DayOfYear >= 306;  // or February, of the next year
  const auto Year = static_cast<int32_t>(100 * Century + YearOfCentury + (January ? 1 : 0));
  const auto Month = static_cast<int32_t>((N3 >> 16) - (January ? 12 : 0));
  const auto Day = static_cast<int32_t>((N3 & 0xFFFF) / 2141 + 1);
  char Date[10] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0};
  PutTwo(Date, Year / 100);
  PutTwo(Date + 2, Year % 100);
  PutTwo(Date + 5, Month);
  PutTwo(Date + 8, Day);
  AText.append(Date, sizeof Date);
}

// hh:mm:ss, and .mmm where the milliseconds are not 0; within the day.
void AppendIsoTime(std::string& AText, int64_t AMilliseconds) {
  const auto Milliseconds = static_cast<int32_t>(AMilliseconds);
  const int32_t Seconds = Milliseconds / 1000, Rest = Milliseconds % 1000;
  char Time[12] = {0, 0, ':', 0, 0, ':', 0, 0, '.', 0, 0, 0};
  PutTwo(Time, Seconds / 3600);
  PutTwo(Time + 3, Seconds / 60 % 60);
  PutTwo(Time + 6, Seconds % 60);
  if (Rest == 0) {
    AText.append(Time, 8);
    return;
  }
  Time[9] = static_cast<char>('0' + Rest / 100);
  PutTwo(Time + 10, Rest % 100);
  AText.append(Time, sizeof Time);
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

void AppendInteger(std::string& AText, int64_t AValue) {
  char Buffer[24];
  AText.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, AValue).ptr);
}

void AppendNumber(std::string& AText, double AValue) {
  char Buffer[32];
  AText.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, AValue).ptr);
}

std::string NumberText(double AValue) {
  std::string Text;
  AppendNumber(Text, AValue);
  return Text;
}

void AppendDate(std::string& AText, int64_t ADay) {
  if (ADay < 1 || ADay > LastDay) {
    AText += "day:";
    AppendInteger(AText, ADay);
  } else {
    AppendIsoDate(AText, ADay);
  }
}

std::string DateText(int64_t ADay) {
  std::string Text;
  AppendDate(Text, ADay);
  return Text;
}

void AppendTime(std::string& AText, int64_t AMilliseconds) {
  if (AMilliseconds < 0 || AMilliseconds >= MillisecondsPerDay) {
    AText += "ms:";
    AppendInteger(AText, AMilliseconds);
  } else {
    AppendIsoTime(AText, AMilliseconds);
  }
}

std::string TimeText(int64_t AMilliseconds) {
  std::string Text;
  AppendTime(Text, AMilliseconds);
  return Text;
}

void AppendTimestamp(std::string& AText, double AMilliseconds) {
  // Whole milliseconds from day 1 to the end of day LastDay.
  const double Rounded = std::round(AMilliseconds);
  if (!(Rounded >= double{MillisecondsPerDay} && Rounded < double{(LastDay + 1) * MillisecondsPerDay})) {
    // Whole counts in full, as a date's day count is.
    AText += "ms:";
    if (Rounded == AMilliseconds && std::fabs(AMilliseconds) < 0x1p53) AppendInteger(AText, static_cast<int64_t>(AMilliseconds));
    else AppendNumber(AText, AMilliseconds);
    return;
  }
  const auto Milliseconds = static_cast<int64_t>(Rounded);
  const int64_t Day = Milliseconds / MillisecondsPerDay;
  AppendIsoDate(AText, Day);
  AText += 'T';
  AppendIsoTime(AText, Milliseconds - Day * MillisecondsPerDay);
}

std::string TimestampText(double AMilliseconds) {
  std::string Text;
  AppendTimestamp(Text, AMilliseconds);
  return Text;
}

bool BcdText(const uint8_t* ABytes, int ADecimals, std::string& AText) {
  std::string Decimal;
  if (!AppendBcd(Decimal, ABytes, ADecimals)) return false;
  AText = std::move(Decimal);
  return true;
}

bool AppendBcd(std::string& AText, const uint8_t* ABytes, int ADecimals) {
  constexpr int Digits = 32;
  if (ADecimals < 0 || ADecimals > Digits) return false;
  // The sign bit is set for values of 0 and above; below 0 every digit is
  // stored as 15 minus itself.
  const bool Negative = (ABytes[0] & 0x80) == 0;
  char Decimal[Digits + 3];
  char* End = Decimal + 1;  // room for the sign
  bool NonZero = false;
  for (int I = 0; I < Digits; ++I) {
    const uint8_t Byte = ABytes[1 + I / 2];
    int Digit = I % 2 == 0 ? Byte >> 4 : Byte & 15;
    if (Negative) Digit = 15 - Digit;
    if (Digit > 9) return false;
    if (I == Digits - ADecimals) {
      if (!NonZero) *End++ = '0';  // no integer digits
      *End++ = '.';
    }
    // Leading zeros of the integer part are left out.
    if (Digit != 0 || NonZero || I >= Digits - ADecimals) *End++ = static_cast<char>('0' + Digit);
    NonZero = NonZero || Digit != 0;
  }
  if (ADecimals == 0 && !NonZero) *End++ = '0';
  char* Begin = Decimal + 1;
  if (Negative && NonZero) *--Begin = '-';
  AText.append(Begin, End);
  return true;
}

void AppendHex(std::string& AText, const uint8_t* ABytes, size_t ACount) {
  const size_t At = AText.size();
  AText.resize(At + 2 * ACount);
  for (size_t I = 0; I < ACount; ++I) {
    AText[At + 2 * I] = LowerHexDigit(ABytes[I] >> 4);
    AText[At + 2 * I + 1] = LowerHexDigit(ABytes[I]);
  }
}

std::string HexText(const uint8_t* ABytes, size_t ACount) {
  std::string Result(2 * ACount, '0');
  for (size_t I = 0; I < ACount; ++I) {
    Result[2 * I] = LowerHexDigit(ABytes[I] >> 4);
    Result[2 * I + 1] = LowerHexDigit(ABytes[I]);
  }
  return Result;
}

/*
 * Turns numbers and date-times into text and back, by the separators and patterns of a
 * TFormatSettings that the caller passes in. The parsers return false on input they refuse and
 * then leave the caller's value as it was; FormatDateTime throws instead. Dates go through
 * EncodeDate and DecodeDate, which share one day count, while the time of day travels as the
 * fraction of the same double. The only state kept between calls is the settings source and the
 * settings taken from it.
 */
#include "core/Conversions.h"

#include "core/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

TFormatSettings (*FormatSettingsSource)() = nullptr;
std::optional<TFormatSettings> ProcessFormatSettings;

}  // namespace

// The reference points into the stored settings, so changes made through it last until
// SetFormatSettingsSource resets them. A reference taken before such a reset must not be used
// after it.
TFormatSettings& FormatSettings() {
  if (!ProcessFormatSettings)
    ProcessFormatSettings = FormatSettingsSource != nullptr ? FormatSettingsSource() : TFormatSettings();
  return *ProcessFormatSettings;
}

void SetFormatSettingsSource(TFormatSettings (*ASource)()) {
  FormatSettingsSource = ASource;
  ProcessFormatSettings.reset();
}

namespace {

// 1899-12-30 is day 693594 when 0001-01-01 is day 1.
constexpr int64_t DaysTo18991230 = 693594;

bool IsLeapYear(int AYear) { return AYear % 4 == 0 && (AYear % 100 != 0 || AYear % 400 == 0); }

// AMonth must be 1 to 12, as it indexes the table: EncodeDate checks it first, and DecodeDate
// stops within the year.
int DaysInMonth(int AYear, int AMonth) {
  static const int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return AMonth == 2 && IsLeapYear(AYear) ? 29 : Days[AMonth - 1];
}

bool EncodeDate(int AYear, int AMonth, int ADay, double& AValue) {
  // The month is tested before the day because DaysInMonth may only be called with a valid month.
  if (AYear < 1 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1 || ADay > DaysInMonth(AYear, AMonth))
    return false;
  int64_t Days = ADay;
  for (int M = 1; M < AMonth; ++M) Days += DaysInMonth(AYear, M);
  const int64_t Y = AYear - 1;
  // Leap days of the full years before AYear. For 1899-12-30, Y is 1898: 692770 + 474 - 18 + 4
  // gives 693230, and day 364 of the year makes 693594, so the value is 0.
  Days += Y * 365 + Y / 4 - Y / 100 + Y / 400;
  AValue = static_cast<double>(Days - DaysTo18991230);
  return true;
}

// False outside 0001-01-01 to 9999-12-31.
bool DecodeDate(double AValue, int& AYear, int& AMonth, int& ADay) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(AValue > -693594.0 && AValue < 2958466.0)) return false;
  // Days since 0001-01-01, counted from 0; the time of day does not count.
  const int64_t Days = static_cast<int64_t>(std::trunc(AValue)) + DaysTo18991230 - 1;
  // Peels off cycles of 400, 100, 4 and 1 years. The value 3.0 gives Days 693596, hence 4, 2, 24
  // and 3 cycles with Rest 1: the year is 1600 + 200 + 96 + 3 + 1 = 1900 and the date 2 January.
  const int64_t Y400 = Days / 146097;
  int64_t Rest = Days % 146097;
  // The last day of a 400-year cycle has Rest 146096, which divides to 4; the cap keeps it in the
  // fourth century. The cap on Y1 does the same for 31 December of a leap year.
  const int64_t Y100 = std::min<int64_t>(Rest / 36524, 3);
  Rest -= Y100 * 36524;
  const int64_t Y4 = Rest / 1461;
  Rest %= 1461;
  const int64_t Y1 = std::min<int64_t>(Rest / 365, 3);
  Rest -= Y1 * 365;
  AYear = static_cast<int>(Y400 * 400 + Y100 * 100 + Y4 * 4 + Y1 + 1);
  AMonth = 1;
  while (Rest >= DaysInMonth(AYear, AMonth)) Rest -= DaysInMonth(AYear, AMonth++);
  ADay = static_cast<int>(Rest + 1);
  return true;
}

void DecodeTime(double AValue, int& AHour, int& AMinute, int& ASecond) {
  // The fraction counts forward from midnight for negative values too: -1.25 is 06:00 on
  // 1899-12-29.
  const double Fraction = std::fabs(AValue - std::trunc(AValue));
  auto Milliseconds = static_cast<int64_t>(std::llround(Fraction * 86400000.0));
  // Rounding may reach a full day. The date was decoded without rounding, so the time stays at the
  // last millisecond of that day instead of becoming hour 24.
  if (Milliseconds >= 86400000) Milliseconds = 86399999;
  AHour = static_cast<int>(Milliseconds / 3600000);
  AMinute = static_cast<int>(Milliseconds / 60000 % 60);
  ASecond = static_cast<int>(Milliseconds / 1000 % 60);
}

Text Digits(int AValue, size_t AWidth) {
  Text Result = IntToText(AValue);
  while (Result.size() < AWidth) Result.insert(Result.begin(), u'0');
  return Result;
}

// Splits at the separators into runs of digits; false when a run is empty.
bool Numbers(const Text& AText, std::vector<int>& AParts) {
  AParts.clear();
  size_t I = 0;
  while (true) {
    const size_t Start = I;
    int Value = 0;
    for (; I < AText.size() && AText[I] >= u'0' && AText[I] <= u'9'; ++I) {
      Value = Value * 10 + (AText[I] - u'0');
      // Checked after each digit, so Value cannot overflow however long the run is.
      if (Value > 99999) return false;
    }
    if (I == Start) return false;
    AParts.push_back(Value);
    if (I == AText.size()) return true;
    // Steps over one character without looking at it; ParseTime and ParseDate have already refused
    // anything but digits and their separator. A separator at the end leaves an empty run, which
    // fails.
    ++I;
  }
}

Text Trimmed(const Text& AText) {
  size_t First = 0, Last = AText.size();
  while (First < Last && AText[First] <= u' ') ++First;
  while (Last > First && AText[Last - 1] <= u' ') --Last;
  return AText.substr(First, Last - First);
}

bool ParseTime(const Text& AText, const TFormatSettings& ASettings, double& AValue) {
  for (const char16_t C : AText)
    if (!(C >= u'0' && C <= u'9') && C != ASettings.TimeSeparator) return false;
  std::vector<int> Parts;
  if (!Numbers(AText, Parts) || Parts.empty() || Parts.size() > 3) return false;
  // Missing minutes and seconds count as 0, so "12:00" gives 43200 / 86400 = 0.5.
  Parts.resize(3, 0);
  if (Parts[0] > 23 || Parts[1] > 59 || Parts[2] > 59) return false;
  AValue = (Parts[0] * 3600 + Parts[1] * 60 + Parts[2]) / 86400.0;
  return true;
}

bool ParseDate(const Text& AText, const TFormatSettings& ASettings, double& AValue) {
  for (const char16_t C : AText)
    if (!(C >= u'0' && C <= u'9') && C != ASettings.DateSeparator) return false;
  std::vector<int> Parts;
  if (!Numbers(AText, Parts) || Parts.size() != 3) return false;
  // The order of day, month and year follows the short date format.
  const Text Format = AsciiLowerCase(ASettings.ShortDateFormat);
  // Only the first place of each letter matters. "dd/mm/yyyy" gives 0, 3 and 6, so the sorted
  // pointers receive the parts as day, month, year; "mm/dd/yyyy" swaps the first two.
  const size_t D = Format.find(u'd'), M = Format.find(u'm'), Y = Format.find(u'y');
  std::vector<std::pair<size_t, int*>> Order;
  int Day = 0, Month = 0, Year = 0;
  Order.push_back({D == Text::npos ? 0 : D, &Day});
  Order.push_back({M == Text::npos ? 1 : M, &Month});
  Order.push_back({Y == Text::npos ? 2 : Y, &Year});
  std::sort(Order.begin(), Order.end());
  for (size_t I = 0; I < 3; ++I) *Order[I].second = Parts[I];
  // Years 0 to 49 become 2000 to 2049, and 50 to 99 become 1950 to 1999.
  if (Year < 100) Year += Year < 50 ? 2000 : 1900;
  return EncodeDate(Year, Month, Day, AValue);
}

}  // namespace

Text FloatToStr(double AValue, const TFormatSettings& ASettings) {
  if (std::isnan(AValue)) return u"NAN";
  if (std::isinf(AValue)) return AValue > 0 ? u"INF" : u"-INF";
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%.15G", AValue);
  Text Result;
  for (const char* P = Buffer; *P != '\0'; ++P) Result += *P == '.' ? ASettings.DecimalSeparator : static_cast<char16_t>(*P);
  return Result;
}

bool TryStrToInt(const Text& AText, int32_t& AValue) {
  size_t I = 0;
  while (I < AText.size() && AText[I] == u' ') ++I;
  bool Negative = false;
  // The sign comes before any prefix, so "-$10" is -16.
  if (I < AText.size() && (AText[I] == u'-' || AText[I] == u'+')) Negative = AText[I++] == u'-';
  int Base = 10;
  if (I < AText.size() && (AText[I] == u'$' || AText[I] == u'x' || AText[I] == u'X')) {
    Base = 16;
    ++I;
  } else if (I + 1 < AText.size() && AText[I] == u'0' && (AText[I + 1] == u'x' || AText[I + 1] == u'X')) {
    Base = 16;
    I += 2;
  }
  // Refuses an empty text and a sign or prefix with no digit after it.
  if (I == AText.size()) return false;
  int64_t Value = 0;
  for (; I < AText.size(); ++I) {
    const char16_t C = AText[I];
    int Digit;
    if (C >= u'0' && C <= u'9') Digit = C - u'0';
    else if (Base == 16 && C >= u'a' && C <= u'f') Digit = C - u'a' + 10;
    else if (Base == 16 && C >= u'A' && C <= u'F') Digit = C - u'A' + 10;
    else return false;
    Value = Value * Base + Digit;
    // Hexadecimal may use all 32 bits (FFFFFFFF is -1); decimal must fit.
    if (Value > (Base == 16 ? int64_t{0xFFFFFFFF} : int64_t{INT32_MAX} + (Negative ? 1 : 0))) return false;
  }
  if (Base == 16 && !Negative) Value = static_cast<int32_t>(static_cast<uint32_t>(Value));
  // Negating in 64 bits lets -2147483648 through without overflow.
  AValue = static_cast<int32_t>(Negative ? -Value : Value);
  return true;
}

bool TryStrToFloat(const Text& AText, double& AValue, const TFormatSettings& ASettings) {
  const Text Value = Trimmed(AText);
  std::string Plain;
  for (const char16_t C : Value) {
    if (C == ASettings.DecimalSeparator) Plain += '.';
    else if ((C >= u'0' && C <= u'9') || C == u'+' || C == u'-' || C == u'e' || C == u'E') Plain += static_cast<char>(C);
    else return false;
  }
  // Needed because strtod leaves End at the start of an empty text, which would pass the test
  // below as 0.
  if (Plain.empty()) return false;
  char* End = nullptr;
  const double Parsed = std::strtod(Plain.c_str(), &End);
  // An End short of the text means leftovers, as in "1e" or "1-2"; a value too large for a double
  // comes back infinite.
  if (End != Plain.c_str() + Plain.size() || !std::isfinite(Parsed)) return false;
  AValue = Parsed;
  return true;
}

bool TryStrToDateTime(const Text& AText, double& AValue, const TFormatSettings& ASettings) {
  const Text Value = Trimmed(AText);
  const size_t Blank = Value.find(u' ');
  double Date = 0, Time = 0;
  if (Blank == Text::npos) {
    if (ParseDate(Value, ASettings, Date)) {
      AValue = Date;
      return true;
    }
    if (!ParseTime(Value, ASettings, Time)) return false;
    AValue = Time;
    return true;
  }
  if (!ParseDate(Value.substr(0, Blank), ASettings, Date) || !ParseTime(Trimmed(Value.substr(Blank + 1)), ASettings, Time))
    return false;
  // Before 1899-12-30 the time is subtracted, so that the whole part still names the day: 06:00 on
  // 1899-12-29 is -1 - 0.25 = -1.25, as DecodeTime reads it.
  AValue = Date < 0 ? Date - Time : Date + Time;
  return true;
}

namespace {

// The forms of the morning/afternoon marker, longest first.
constexpr std::u16string_view MarkerForms[] = {u"ampm", u"am/pm", u"a/p"};

// The marker form at APosition of APattern, ASCII case ignored; empty when
// there is none.
std::u16string_view MarkerAt(const Text& APattern, size_t APosition) {
  // Near the end of the pattern substr returns fewer characters, and SameTextAscii refuses the
  // unequal lengths.
  for (const std::u16string_view Form : MarkerForms)
    if (SameTextAscii(std::u16string_view(APattern).substr(APosition, Form.size()), Form)) return Form;
  return {};
}

}  // namespace

Text FormatDateTime(const Text& APattern, double AValue, const TFormatSettings& ASettings) {
  int Year, Month, Day, Hour, Minute, Second;
  if (!DecodeDate(AValue, Year, Month, Day)) throw EConvertError(u"Invalid date-time value " + FloatToStr(AValue, ASettings));
  DecodeTime(AValue, Hour, Minute, Second);
  bool TwelveHours = false;
  // Looks through the whole pattern first, since an hour may stand before the marker that changes
  // it.
  for (size_t I = 0; I < APattern.size() && !TwelveHours; ++I) TwelveHours = !MarkerAt(APattern, I).empty();
  const int ClockHour = TwelveHours ? (Hour % 12 == 0 ? 12 : Hour % 12) : Hour;
  const bool Afternoon = Hour >= 12;
  Text Result;
  for (size_t I = 0; I < APattern.size();) {
    // Markers are tried before single characters; otherwise the "m" of "am/pm" would print the
    // month and its slash the date separator.
    if (const std::u16string_view Form = MarkerAt(APattern, I); !Form.empty()) {
      if (Form == MarkerForms[0]) {
        Result += Afternoon ? ASettings.TimePMString : ASettings.TimeAMString;
      } else {
        // "am/pm" and "a/p" give their half as the pattern writes it.
        const size_t Slash = Form.find(u'/');
        Result += Afternoon ? APattern.substr(I + Slash + 1, Form.size() - Slash - 1) : APattern.substr(I, Slash);
      }
      I += Form.size();
      continue;
    }
    const char16_t C = static_cast<char16_t>(APattern[I] >= u'A' && APattern[I] <= u'Z' ? APattern[I] + 32 : APattern[I]);
    // Only the six field letters form runs, in either case; a repeated separator or other
    // character is written once for each occurrence.
    size_t Run = 1;
    while (I + Run < APattern.size() && (APattern[I + Run] | 0x20) == C && (C == u'd' || C == u'm' || C == u'y' || C == u'h' || C == u'n' || C == u's')) ++Run;
    switch (C) {
      case u'd': Result += Digits(Day, Run >= 2 ? 2 : 1); break;
      case u'm': Result += Digits(Month, Run >= 2 ? 2 : 1); break;
      case u'y': Result += Run >= 3 ? Digits(Year, 4) : Digits(Year % 100, 2); break;
      case u'h': Result += Digits(ClockHour, Run >= 2 ? 2 : 1); break;
      case u'n': Result += Digits(Minute, Run >= 2 ? 2 : 1); break;
      case u's': Result += Digits(Second, Run >= 2 ? 2 : 1); break;
      case u'/': Result += ASettings.DateSeparator; break;
      case u':': Result += ASettings.TimeSeparator; break;
      // Copies from the pattern, not from the lower-cased C, so literal capitals survive.
      default: Result += APattern[I]; break;
    }
    I += Run;
  }
  return Result;
}

#pragma once
// Conversions between numbers, dates and text under explicit locale format
// settings. Date-time values count days since 1899-12-30; the fraction is
// the time of day.
#include <cstdint>

#include "core/Text.h"

struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  // Patterns of d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss and "/" ":" for
  // the separators above; "ampm" is the marker below and "am/pm" or "a/p"
  // one of its two halves as written, each turning h into the 12-hour
  // clock. Other characters stand for themselves.
  Text ShortDateFormat = u"dd/mm/yyyy";
  Text LongTimeFormat = u"hh:nn:ss";
  Text TimeAMString = u"AM";
  Text TimePMString = u"PM";
};

// The process's settings: taken from the source the program names (the
// user's locale) when a conversion first asks for them, so that a run
// that converts nothing by them never loads the locale; the defaults above
// without a source. Assigned, they are what was assigned; a new source is
// asked at the next conversion.
TFormatSettings& FormatSettings();
void SetFormatSettingsSource(TFormatSettings (*ASource)());

// General format with at most 15 significant digits, no thousands
// separators; an exponent for very large and very small magnitudes.
Text FloatToStr(double AValue, const TFormatSettings& ASettings);
// Optional leading blanks and sign, then decimal digits, or hexadecimal
// digits after "$", "x", "X", "0x" or "0X"; anything else fails.
bool TryStrToInt(const Text& AText, int32_t& AValue);
// Optional blanks, sign, digits with the locale's decimal separator, an
// optional exponent.
bool TryStrToFloat(const Text& AText, double& AValue, const TFormatSettings& ASettings);
// A date in the order of the short date format, an optional time, or a time
// alone, with the locale's separators.
bool TryStrToDateTime(const Text& AText, double& AValue, const TFormatSettings& ASettings);
// The value in the pattern (see TFormatSettings). Raises EConvertError for
// a value outside the years 1 to 9999.
Text FormatDateTime(const Text& APattern, double AValue, const TFormatSettings& ASettings);

/*
 * Reads the user's separators and formats from Windows, rewrites the formats in the launcher's
 * pattern letters, and compares texts by the user's locale. The separators are read first because
 * Pattern searches for them. An unusable separator or format leaves the default in place, while
 * the AM and PM texts are set even when empty.
 */
#include "platform/Locale.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {

Text LocaleValue(LCTYPE AType) {
  wchar_t Buffer[128] = {};
  const int Length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, AType, Buffer, 128);
  // The length counts the closing zero, so 1 means an empty value and 0 a failure.
  return Length > 1 ? win32::FromWide(Buffer, static_cast<size_t>(Length - 1)) : Text();
}

// A Windows date or time picture in the launcher's own pattern letters: the
// separators become "/" and ":", minutes in a time picture become "n", and
// the morning/afternoon marker ("t" or "tt") becomes "ampm".
Text Pattern(const Text& APicture, char16_t ASeparator, char16_t AOwnSeparator, bool ATime) {
  // With ":" as separator, the time picture "h:mm:ss tt" becomes "h:nn:ss ampm".
  Text Result;
  for (size_t I = 0; I < APicture.size(); ++I) {
    const char16_t C = APicture[I];
    if (C == ASeparator) {
      Result += AOwnSeparator;
    } else if (ATime && (C == u'm' || C == u'M')) {
      Result += u'n';
    } else if (ATime && C == u't') {
      // Only the first "t" of a run adds the marker, so "tt" does not give it twice.
      if (I == 0 || APicture[I - 1] != u't') Result += u"ampm";
    } else {
      Result += C;
    }
  }
  return Result;
}

}  // namespace

TFormatSettings UserFormatSettings() {
  TFormatSettings Settings;
  if (const Text Decimal = LocaleValue(LOCALE_SDECIMAL); Decimal.size() == 1) Settings.DecimalSeparator = Decimal[0];
  if (const Text Date = LocaleValue(LOCALE_SDATE); Date.size() == 1) Settings.DateSeparator = Date[0];
  if (const Text Time = LocaleValue(LOCALE_STIME); Time.size() == 1) Settings.TimeSeparator = Time[0];
  if (const Text Short = LocaleValue(LOCALE_SSHORTDATE); !Short.empty())
    Settings.ShortDateFormat = Pattern(Short, Settings.DateSeparator, u'/', false);
  if (const Text Long = LocaleValue(LOCALE_STIMEFORMAT); !Long.empty())
    Settings.LongTimeFormat = Pattern(Long, Settings.TimeSeparator, u':', true);
  Settings.TimeAMString = LocaleValue(LOCALE_S1159);
  Settings.TimePMString = LocaleValue(LOCALE_S2359);
  return Settings;
}

// A failed comparison returns 0, which counts as different.
bool SameTextLocale(const Text& A, const Text& B) {
  return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, win32::Wide(A), static_cast<int>(A.size()),
                          win32::Wide(B), static_cast<int>(B.size())) == CSTR_EQUAL;
}

}  // namespace platform

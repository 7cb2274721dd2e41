#include "platform/Locale.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <string>

#include "platform/posix/StrftimePattern.h"

namespace platform {

bool ConvertStrftimePattern(const std::string& APattern, Text& AResult, char16_t& ASeparator) {
  AResult.clear();
  bool SeparatorFound = false;
  for (size_t I = 0; I < APattern.size(); ++I) {
    if (APattern[I] != '%') {
      // The first character between fields that is not a blank separates them.
      if (!SeparatorFound && APattern[I] != ' ') {
        ASeparator = static_cast<char16_t>(APattern[I]);
        SeparatorFound = true;
      }
      AResult += static_cast<char16_t>(static_cast<unsigned char>(APattern[I]));
      continue;
    }
    if (++I == APattern.size()) return false;
    switch (APattern[I]) {
      case 'd': AResult += u"dd"; break;
      case 'e': AResult += u"d"; break;
      case 'm': AResult += u"mm"; break;
      case 'y': AResult += u"yy"; break;
      case 'Y': AResult += u"yyyy"; break;
      case 'H': case 'I': AResult += u"hh"; break;
      case 'M': AResult += u"nn"; break;
      case 'S': AResult += u"ss"; break;
      case 'p': AResult += u"ampm"; break;
      default: return false;
    }
  }
  return !AResult.empty();
}

namespace {

// The user's locale as the environment names it. The process's own stays the
// C locale, so that number formatting and parsing in core are not affected.
// Only the parts read here are loaded: letter case, numbers, dates and times.
locale_t UserLocale() {
  static const locale_t Locale = [] {
    constexpr int Parts = LC_CTYPE_MASK | LC_NUMERIC_MASK | LC_TIME_MASK;
    locale_t Made = ::newlocale(Parts, "", static_cast<locale_t>(nullptr));
    return Made != static_cast<locale_t>(nullptr) ? Made : ::newlocale(Parts, "C", static_cast<locale_t>(nullptr));
  }();
  return Locale;
}

}  // namespace

TFormatSettings UserFormatSettings() {
  const locale_t Locale = UserLocale();
  TFormatSettings Settings;
  const char* Radix = ::nl_langinfo_l(RADIXCHAR, Locale);
  if (Radix != nullptr && Radix[0] != '\0' && Radix[1] == '\0') Settings.DecimalSeparator = static_cast<char16_t>(Radix[0]);
  Text Pattern;
  char16_t Separator = Settings.DateSeparator;
  if (ConvertStrftimePattern(::nl_langinfo_l(D_FMT, Locale), Pattern, Separator)) {
    Settings.DateSeparator = Separator;
    // Our patterns name the separator by "/".
    for (char16_t& C : Pattern)
      if (C == Separator) C = u'/';
    Settings.ShortDateFormat = Pattern;
  }
  Separator = Settings.TimeSeparator;
  if (ConvertStrftimePattern(::nl_langinfo_l(T_FMT, Locale), Pattern, Separator)) {
    Settings.TimeSeparator = Separator;
    for (char16_t& C : Pattern)
      if (C == Separator) C = u':';
    Settings.LongTimeFormat = Pattern;
  }
  Settings.TimeAMString = Utf8ToText(::nl_langinfo_l(AM_STR, Locale));
  Settings.TimePMString = Utf8ToText(::nl_langinfo_l(PM_STR, Locale));
  return Settings;
}

bool SameTextLocale(const Text& A, const Text& B) {
  const locale_t Locale = UserLocale();
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (::towupper_l(static_cast<wint_t>(A[I]), Locale) != ::towupper_l(static_cast<wint_t>(B[I]), Locale)) return false;
  return true;
}

}  // namespace platform

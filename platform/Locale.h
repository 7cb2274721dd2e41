#pragma once
// The user's locale: format settings and case-insensitive comparison.
#include "core/Conversions.h"
#include "core/Text.h"

namespace platform {

// Windows: the user default locale; Linux: the C library's locale, as the
// environment sets it.
TFormatSettings UserFormatSettings();

// Equal when equal ignoring letter case under the user's locale.
bool SameTextLocale(const Text& A, const Text& B);

}  // namespace platform

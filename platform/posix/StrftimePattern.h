#pragma once
// strftime patterns of the C library's locales, in the launcher's pattern
// letters (see TFormatSettings).
#include <string>

#include "core/Text.h"

namespace platform {

// False for what has no letter here. ASeparator gets the first character
// between fields that is not a blank, when there is one.
bool ConvertStrftimePattern(const std::string& APattern, Text& AResult, char16_t& ASeparator);

}  // namespace platform

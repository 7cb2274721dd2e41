#pragma once
// JSON texts for the tools' machine-readable output.
#include <string_view>

#include "core/Text.h"

// AText as a JSON string, quotes included: quote, backslash and control
// characters escaped; a lone UTF-16 half as its \u escape.
Text JsonString(std::u16string_view AText);

#pragma once
// 8-bit text in the system's ANSI code page (Linux: UTF-8, with
// Windows-1252 for bytes that are not UTF-8).
#include <string_view>

#include "core/Text.h"

namespace platform {

// 8-bit text through the system's ANSI code page.
Text AnsiToText(std::string_view ABytes);

// True when AText comes back unchanged from the system's ANSI code page.
bool SurvivesAnsiCodePage(const Text& AText);

}  // namespace platform

#include "platform/AnsiCodePage.h"

#include <algorithm>

namespace platform {

Text AnsiToText(std::string_view ABytes) {
  // ASCII reads the same in both; most texts are ASCII.
  if (std::all_of(ABytes.begin(), ABytes.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
    return Text(ABytes.begin(), ABytes.end());
  return IsValidUtf8(ABytes) ? Utf8ToText(ABytes) : Windows1252ToText(ABytes);
}

// The ANSI code page is UTF-8 here: bytes that are not UTF-8 do not survive.
bool SurvivesAnsiCodePage(const Text& AText) { return Utf8ToText(TextToUtf8(AText)) == AText; }

}  // namespace platform

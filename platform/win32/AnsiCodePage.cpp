/*
 * Decodes bytes in the system's ANSI code page and tests whether a text could be written in it
 * without loss.
 */
#include "platform/AnsiCodePage.h"

#include <algorithm>
#include <vector>

#include "platform/win32/WindowsSupport.h"

namespace platform {

Text AnsiToText(std::string_view ABytes) {
  // ASCII reads the same in every ANSI code page; most texts are ASCII.
  if (std::all_of(ABytes.begin(), ABytes.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
    return Text(ABytes.begin(), ABytes.end());
  // Empty input has returned above, since all_of holds for no bytes; the call below would fail on
  // a size of zero.
  const int Size = static_cast<int>(ABytes.size());
  const int Length = ::MultiByteToWideChar(CP_ACP, 0, ABytes.data(), Size, nullptr, 0);
  std::vector<wchar_t> Buffer(static_cast<size_t>(Length));
  ::MultiByteToWideChar(CP_ACP, 0, ABytes.data(), Size, Buffer.data(), Length);
  return win32::FromWide(Buffer.data(), Buffer.size());
}

bool SurvivesAnsiCodePage(const Text& AText) {
  if (AText.empty()) return true;
  const int Length = static_cast<int>(AText.size());
  BOOL UsedDefault = FALSE;
  // Only the size is asked for. Without WC_NO_BEST_FIT_CHARS a look-alike could stand in for a
  // character and leave UsedDefault unset.
  const int Size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, win32::Wide(AText), Length, nullptr, 0,
                                         nullptr, &UsedDefault);
  return Size > 0 && !UsedDefault;
}

}  // namespace platform

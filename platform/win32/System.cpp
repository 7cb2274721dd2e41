/*
 * Gives the program its command-line parameters, its own path and the conversion of ANSI bytes to
 * Text.
 */
#include <algorithm>
#include <vector>

#include "core/TextDecoding.h"
#include "platform/Platform.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

std::vector<Text> CommandLineParameters() {
  std::vector<Text> Result = SplitCommandLine(win32::FromWide(::GetCommandLineW()));
  // The first piece is the program itself, not a parameter.
  if (!Result.empty()) Result.erase(Result.begin());
  return Result;
}

Text ExecutablePath() {
  std::vector<wchar_t> Buffer(MAX_PATH);
  while (true) {
    const DWORD Length = ::GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
    if (Length == 0) return Text();
    // A path that does not fit returns the full buffer size, so only a smaller length is complete;
    // the buffer goes from 260 to 520 and on.
    if (Length < Buffer.size()) return win32::FromWide(Buffer.data(), Length);
    Buffer.resize(Buffer.size() * 2);
  }
}

Text AnsiToText(std::string_view ABytes) {
  // ASCII reads the same in every ANSI code page; most texts are ASCII.
  if (std::all_of(ABytes.begin(), ABytes.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
    return Text(ABytes.begin(), ABytes.end());
  const int Size = static_cast<int>(ABytes.size());
  // This call only measures; the second fills exactly that many characters, with no closing null.
  const int Length = ::MultiByteToWideChar(CP_ACP, 0, ABytes.data(), Size, nullptr, 0);
  std::vector<wchar_t> Buffer(static_cast<size_t>(Length));
  ::MultiByteToWideChar(CP_ACP, 0, ABytes.data(), Size, Buffer.data(), Length);
  return win32::FromWide(Buffer.data(), Buffer.size());
}

}  // namespace platform

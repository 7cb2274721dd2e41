#include "platform/Console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {
void Write(DWORD AHandle, const Text& AText) {
  const HANDLE Handle = ::GetStdHandle(AHandle);
  // A program without a console may have no standard handles; its text is dropped.
  if (Handle == nullptr || Handle == INVALID_HANDLE_VALUE) return;
  DWORD Mode = 0;
  DWORD Written = 0;
  // This call fails for a handle that is no console, which tells redirected output apart.
  if (::GetConsoleMode(Handle, &Mode)) {
    ::WriteConsoleW(Handle, win32::Wide(AText), static_cast<DWORD>(AText.size()), &Written, nullptr);
    return;
  }
  // A pipe or a file gets UTF-8.
  const std::string Bytes = TextToUtf8(AText);
  ::WriteFile(Handle, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written, nullptr);
}
}  // namespace

void WriteStandardOutput(const Text& AText) { Write(STD_OUTPUT_HANDLE, AText); }
void WriteStandardError(const Text& AText) { Write(STD_ERROR_HANDLE, AText); }

void KeepStandardOutputBytes() { _setmode(_fileno(stdout), _O_BINARY); }
bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace platform

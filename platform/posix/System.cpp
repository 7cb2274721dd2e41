/*
 * Answers what the process was started with and where its program lies by reading Linux's /proc,
 * and turns bytes of unstated encoding into text.
 */
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/posix/PosixSupport.h"

namespace platform {

std::vector<Text> CommandLineParameters() {
  std::ifstream In("/proc/self/cmdline", std::ios::binary);
  const std::string Raw((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  std::vector<Text> Result;
  // A zero byte ends each argument, so "prog\0\0x\0" gives an empty parameter and "x"; the first
  // piece, the program's own name, is dropped.
  size_t Start = 0;
  bool First = true;
  while (Start < Raw.size()) {
    const size_t End = Raw.find('\0', Start);
    const size_t Stop = End == std::string::npos ? Raw.size() : End;
    if (!First) Result.push_back(posix::FromNative(std::string_view(Raw).substr(Start, Stop - Start)));
    First = false;
    Start = Stop + 1;
  }
  return Result;
}

Text ExecutablePath() {
  std::string Buffer(256, '\0');
  while (true) {
    const ssize_t Length = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
    if (Length < 0) return Text();
    // readlink cuts a long path short without an error, so a result that fills the buffer may be
    // incomplete and is read again.
    if (static_cast<size_t>(Length) < Buffer.size()) {
      Buffer.resize(static_cast<size_t>(Length));
      return posix::FromNative(Buffer);
    }
    Buffer.resize(Buffer.size() * 2);
  }
}

Text AnsiToText(std::string_view ABytes) {
  // ASCII reads the same in both; most texts are ASCII.
  if (std::all_of(ABytes.begin(), ABytes.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
    return Text(ABytes.begin(), ABytes.end());
  // The bytes are judged as a whole: "\xC3\x84" is read as UTF-8, a lone "\xC4" as Windows-1252.
  return IsValidUtf8(ABytes) ? Utf8ToText(ABytes) : Windows1252ToText(ABytes);
}

}  // namespace platform

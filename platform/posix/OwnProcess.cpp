/*
 * Reads the running process's own parameters, executable path and environment, the first two from
 * /proc/self, and turns the native bytes into Text. What cannot be read comes back empty.
 */
#include "platform/OwnProcess.h"

#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/PosixSupport.h"

namespace platform {

// Shared objects come from the system's own search path here.
void SecureProcessStart() {}

// Arguments end with a zero byte and the first, the program's name, is dropped. An empty argument
// is kept: "prog\0\0a\0" gives "" and "a".
std::vector<Text> CommandLineParameters() {
  std::ifstream In("/proc/self/cmdline", std::ios::binary);
  const std::string Raw((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  std::vector<Text> Result;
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
    // readlink does not report a cut, so a completely filled buffer counts as too small and is
    // doubled.
    if (static_cast<size_t>(Length) < Buffer.size()) {
      Buffer.resize(static_cast<size_t>(Length));
      return posix::FromNative(Buffer);
    }
    Buffer.resize(Buffer.size() * 2);
  }
}

Text EnvironmentValue(const Text& AName) {
  const char* const Value = std::getenv(TextToUtf8(AName).c_str());
  return Value != nullptr ? posix::FromNative(Value) : Text();
}

}  // namespace platform

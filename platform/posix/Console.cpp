/*
 * Sends text to the standard streams as the bytes NativePath makes of it, flushing after each call
 * so that nothing is left in the stdio buffer if the process ends through _exit.
 */
#include "platform/Console.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/posix/PosixSupport.h"

namespace platform {

namespace {
void Write(std::FILE* AFile, const Text& AText) {
  const std::string Bytes = posix::NativePath(AText);
  std::fwrite(Bytes.data(), 1, Bytes.size(), AFile);
  std::fflush(AFile);
}
}  // namespace

void WriteStandardOutput(const Text& AText) { Write(stdout, AText); }
void WriteStandardError(const Text& AText) { Write(stderr, AText); }

// Standard output carries bytes as they are.
void KeepStandardOutputBytes() {}
bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

}  // namespace platform

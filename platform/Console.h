#pragma once
// The standard output and error of the command-line tools.
#include "core/Text.h"

namespace platform {

// Writes the text as the system shows it: to a Windows console as UTF-16,
// anywhere else as UTF-8 (on Linux, names keep their own bytes).
void WriteStandardOutput(const Text& AText);
void WriteStandardError(const Text& AText);

// The C library's standard output from now on passes bytes as written:
// Windows would otherwise turn every LF into CRLF.
void KeepStandardOutputBytes();
// Whether standard error is a terminal, where a person watches it.
bool StandardErrorIsTerminal();

}  // namespace platform

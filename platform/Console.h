#pragma once
// The standard output and error of the command-line tools.
#include "core/Text.h"

namespace platform {

// Writes the text as the system shows it: to a Windows console as UTF-16,
// anywhere else as UTF-8 (on Linux, names keep their own bytes).
void WriteStandardOutput(const Text& AText);
void WriteStandardError(const Text& AText);
// Ends this process at once, without a word, when its standard input
// reaches its end: a caller that holds the other end of a pipe for as long
// as it lives takes this process along when it ends, however it ends.
void EndWithStandardInput();

}  // namespace platform

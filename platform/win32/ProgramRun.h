#pragma once
// A program run to its end on Windows (TSystemServices::RunToEnd).
#include <vector>

#include "platform/Services.h"

namespace platform::win32 {

TRunResult RunToEnd(const TProgramRun& ARun);

// One argument as the C run-time's command-line split reads it back:
// quoted, with backslashes doubled where a quote follows them.
Text QuotedArgument(const Text& AArgument);

// "NAME=value" lines as CreateProcessW's Unicode environment block.
std::vector<wchar_t> EnvironmentBlock(const std::vector<Text>& ALines);

}  // namespace platform::win32

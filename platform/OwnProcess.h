#pragma once
// The program's own process: how it was started and where it runs from.
#include <vector>

#include "core/Text.h"

namespace platform {

// Call first thing in main. On Windows, DLLs then load from the system folder
// only: the launcher's current folder is often a project folder that came
// from elsewhere.
void SecureProcessStart();

// The program's parameters, without the program itself. On Windows they
// come from the raw command line, split as SplitCommandLine does.
std::vector<Text> CommandLineParameters();

// The full path of the running executable.
Text ExecutablePath();

// The value of a variable of the program's environment; empty when it is
// not set.
Text EnvironmentValue(const Text& AName);

}  // namespace platform

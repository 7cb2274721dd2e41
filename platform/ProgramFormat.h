#pragma once
// Whether the system would run a program file, found out without running
// it: the launcher knows before it closes a session or writes anything.
#include "core/Text.h"

namespace platform {

// True when starting APath would get as far as running it: a file this user
// may execute, in a format this system runs (Windows: a PE image for this
// machine; Linux: an ELF file of this process's kind, a script whose
// interpreter is there, or a format registered with binfmt_misc).
// Otherwise false, with the system's own words for the refusal.
bool ProgramWouldStart(const Text& APath, Text& AReason);

// Whether this system runs Windows programs itself.
extern const bool RunsWindowsPrograms;

}  // namespace platform

#pragma once
// Free routines on folders.
#include "core/Text.h"

// The Windows folder as the system reports it (no trailing delimiter is
// added), or empty text when it cannot be had or needs more than 254
// characters. On Linux the user's configuration folder stands in for it.
Text GetWindowsDir();

// The unit's start and finish, in the program's start and exit order.
void FileUtilsStart();
void FileUtilsFinish();

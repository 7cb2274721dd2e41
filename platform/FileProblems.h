#pragma once
// The texts of file problems that every system words alike.
#include "core/Text.h"

namespace platform {

// The message of the EFOpenError raised when APath cannot be opened for
// reading, for AReason.
Text CannotOpenFileText(const Text& APath, const Text& AReason);
// Reasons: the name is a pipe, a device or another thing that is not a
// file; the name is a folder.
Text NotARegularFileText();
Text IsAFolderText();

}  // namespace platform

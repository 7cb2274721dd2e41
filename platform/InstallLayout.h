#pragma once
// Where an install keeps a program's shared data: in share/ of the prefix
// the program is installed under, whether it stands in bin/ (cmake
// --install) or in a folder of its own under lib/ (the Debian package's
// /usr/lib/kalventra-launcher).
#include "core/Text.h"

namespace platform {

// <prefix>/share/<ARelative> for the program file AProgram (links already
// followed), where that file exists; empty otherwise.
Text SharedDataFile(const Text& AProgram, const Text& ARelative);

}  // namespace platform

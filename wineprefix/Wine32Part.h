#pragma once
// Whether a Wine runs 32-bit Windows programs, told from its files without
// starting it. Debian's "wine" package brings only the 64-bit part on
// amd64: its "wine" script then falls back to wine64, which cannot run a
// 32-bit program, and says so only where WINEDEBUG lets it.
#include "core/Text.h"

namespace wineprefix {

struct TWine32Part {
  // The 32-bit loader this Wine would use and cannot, and the system's
  // words for why; both empty when it can, or when its files do not tell.
  Text Loader;
  Text Reason;
  // The loader is there, but this system runs no 32-bit programs.
  bool SystemRunsNone = false;

  bool Missing() const { return !Loader.empty(); }
};

// AWine: the Wine program file the hand-over runs. A script names its
// loaders by path: the part is there when one of them, named "wine", would
// run. A 64-bit "wine64" has its 32-bit "wine" beside it.
TWine32Part Find32BitPart(const Text& AWine);

// The command that installs Wine's 32-bit part on this system (Debian's
// wine32:i386, with the i386 architecture first where it is not enabled);
// empty where the system has no package manager we know.
Text Wine32InstallCommand();

}  // namespace wineprefix

#pragma once
// A Wine prefix seen from Linux without starting Wine: whether a folder is
// one, and how its drives turn Linux paths into the Windows paths its
// programs see, and back.
#include <vector>

#include "core/Text.h"

namespace wineprefix {

// Wine made the folder a prefix: it holds the registry and the drives.
// (Wine makes a prefix of any folder it is pointed at; this tells one it
// already made.)
bool IsWinePrefix(const Text& APrefix);

struct TDrive {
  char16_t Letter;  // upper case
  // The folder the drive maps, as dosdevices/ names it.
  Text Folder;
};

// The prefix's drives that lead to a folder, from A to Z.
std::vector<TDrive> Drives(const Text& APrefix);

enum class TWindowsFormProblem {
  None,
  NoDrive,             // no drive of the prefix reaches the path
  ForbiddenCharacter,  // a name on the way holds a character Windows forbids
};

struct TWindowsForm {
  Text Path;
  TWindowsFormProblem Problem = TWindowsFormProblem::None;
  // The first forbidden character, for ForbiddenCharacter.
  char16_t Forbidden = 0;
};

// The Windows path the prefix's programs see for an absolute Linux path:
// the drive whose folder is the path's longest leading folder, then the
// rest with "\" between names. A trailing delimiter is dropped, except on a
// drive's root ("Z:\").
TWindowsForm WindowsFormOf(const Text& APrefix, const Text& ALinuxPath);

// Characters a Windows name cannot hold: control characters and
// " * / : < > ? \ |. Returns the first one in AName, or 0.
char16_t ForbiddenInWindowsName(const Text& AName);

// The Linux path of a Windows path of the form "X:\..." in the prefix,
// each name matched without regard to letter case where it is not found as
// spelt, as Wine matches it; empty when the prefix has no such drive or
// the path is not of that form.
Text LinuxFormOf(const Text& APrefix, const Text& AWindowsPath);

}  // namespace wineprefix

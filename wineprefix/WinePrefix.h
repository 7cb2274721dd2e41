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

// Why Windows cannot hold a name as it is spelt.
enum class TWindowsNameProblem {
  None,
  ForbiddenCharacter,  // a character Windows forbids in names
  TrailingDotOrBlank,  // Windows drops it: the name would be another one
  DeviceName,          // CON, NUL, LPT1, CONIN$ ..., with any extension: a device to Windows
  NotUtf8,             // Wine reads each byte that is not UTF-8 as U+FFFD: many names as one
};

struct TWindowsNameCheck {
  TWindowsNameProblem Problem = TWindowsNameProblem::None;
  // The first forbidden character, for ForbiddenCharacter; for NotUtf8,
  // the first byte that is not UTF-8.
  char16_t Forbidden = 0;
  // For TrailingDotOrBlank: the name Windows makes of it (possibly empty);
  // for DeviceName: the device, in upper case ("LPT1").
  Text Meant;
};

// Characters a Windows name cannot hold: control characters and
// " * / : < > ? \ |. Returns the first one in AName, or 0.
char16_t ForbiddenInWindowsName(const Text& AName);

// Whether Windows holds AName as it is spelt, and if not, why: a name
// Windows changes (a trailing dot or blank) or reads as a device would
// open something else than the folder of that name.
TWindowsNameCheck CheckWindowsName(const Text& AName);

enum class TWindowsFormProblem {
  None,
  NoDrive,           // no drive of the prefix reaches the path
  NameNotForWindows  // a name on the way is one Windows cannot hold
};

struct TWindowsForm {
  Text Path;
  TWindowsFormProblem Problem = TWindowsFormProblem::None;
  // For NameNotForWindows: the first such name, and why.
  Text Name;
  TWindowsNameCheck Check;
};

// The Windows path the prefix's programs see for an absolute Linux path:
// the drive whose folder is the path's longest leading folder, then the
// rest with "\" between names. A trailing delimiter is dropped, except on a
// drive's root ("Z:\"). Only the names after the drive's folder are
// checked; the drive's own folder may be named as Linux allows. A path no
// drive reaches as it is spelt is taken where its links lead (of a path not
// all there yet, its longest leading part that is there).
TWindowsForm WindowsFormOf(const Text& APrefix, const Text& ALinuxPath);

// The Linux path of a Windows path of the form "X:\..." in the prefix,
// each name matched without regard to letter case where it is not found as
// spelt, as Wine matches it; empty when the prefix has no such drive or
// the path is not of that form.
Text LinuxFormOf(const Text& APrefix, const Text& AWindowsPath);

}  // namespace wineprefix

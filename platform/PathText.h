#pragma once
// Path rules. Windows paths use the backslash (or the slash, which Windows
// takes for it) and a drive colon; the Linux build uses the slash only.
#include "core/Text.h"

namespace platform {

extern const char16_t PathDelim;
// What starting a program adds to a name without an extension (Windows:
// ".exe"); empty where nothing is added.
extern const Text ProgramExtension;
// True for a character that ends a path's folder part: the path delimiter,
// and on Windows also the slash and the drive colon.
bool IsFolderDelimiter(char16_t AChar);

// Everything up to and including the last folder delimiter.
Text ExtractFilePath(const Text& APath);
// Everything after the last folder delimiter.
Text ExtractFileName(const Text& APath);
// Appends the path delimiter unless the path ends with one.
Text IncludeTrailingPathDelimiter(const Text& APath);
// Removes one trailing path delimiter when present.
Text ExcludeTrailingPathDelimiter(const Text& APath);
// The same for a folder, except at a root: "D:" alone names the current
// folder of drive D, and an empty text no folder at all, so a drive's root
// ("D:\") and the file system's root keep their delimiter.
Text ExcludeTrailingPathDelimiterBelowRoot(const Text& AFolder);
// Replaces the extension (the file name's text from its last dot on), or
// appends AExtension when the file name has no dot.
Text ChangeFileExt(const Text& APath, const Text& AExtension);

}  // namespace platform

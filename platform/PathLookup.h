#pragma once
// How the system names a path: in full, in its short form, or not at all.
#include "core/Text.h"

namespace platform {

// APath made absolute against the current folder, with "." and ".."
// resolved as the system resolves them: on Linux ".." after a link leaves
// the folder the link leads to; other links are kept. On Windows "/"
// becomes "\", and the long-path form "\\?\" is dropped where the path
// fits without it.
// A trailing delimiter is kept. Empty text when there is no current folder.
Text ExpandFileName(const Text& APath);

// The system's own words for a path that names nothing.
Text NoSuchFileText();

// The short (8.3) form of an existing path; empty when it has none.
Text ShortPathName(const Text& APath);

// Where a file that is a link leads, as the system follows it to open or
// run it; APath itself when it is no link or cannot be followed.
Text ResolveLink(const Text& APath);

// The path the system reaches when it opens APath, every link on the way
// followed (on Windows in the ordinary form where it fits); empty when it
// names nothing.
Text FinalPath(const Text& APath);

// Whether the two paths lead to the same file or folder, links followed.
bool SameFile(const Text& AFirst, const Text& ASecond);

// The program file a name without a folder stands for, as the system's
// program search finds it (Linux: the first executable file of that name in
// a folder of $PATH; relative folders are passed over, since the current
// folder may be a project from elsewhere); empty when there is none.
Text FindProgramOnSearchPath(const Text& AName);

// The user's home folder; empty when there is none.
Text HomeFolder();

}  // namespace platform

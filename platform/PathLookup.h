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

}  // namespace platform

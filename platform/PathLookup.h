#pragma once
// How the system names a path: in full, in its short form, or not at all.
#include "core/Text.h"

namespace platform {

// APath made absolute against the current folder, with "." and ".."
// resolved by name (links are not followed); on Windows "/" becomes "\".
// A trailing delimiter is kept. Empty text when there is no current folder.
Text ExpandFileName(const Text& APath);

// The system's own words for a path that names nothing.
Text NoSuchFileText();

// The short (8.3) form of an existing path; empty when it has none.
Text ShortPathName(const Text& APath);

}  // namespace platform

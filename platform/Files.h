#pragma once
// Reading the files the units look at. These go to the file services in
// force (FileServices.h), whose contracts they have.
#include <memory>

#include "core/MemoryStream.h"
#include "core/Stream.h"
#include "core/Text.h"

namespace platform {

// Project files come from Windows, where names match whatever their letter
// case. Where the file system tells case apart, an APath that does not
// exist as spelt is matched against its folder's entries with ASCII letter
// case ignored; returns the name found, or APath unchanged.
Text MatchFileNameCase(const Text& APath);

bool FileExists(const Text& APath);
std::unique_ptr<TStream> OpenFileForReading(const Text& APath);
void LoadFromFile(TMemoryStream& AStream, const Text& APath);
// A new, empty file APath; false when something of that name exists already
// or it cannot be made.
bool CreateNewFile(const Text& APath);
// AFrom's content written through to the disk, then AFrom renamed ATo (in
// the same folder), where nothing may have that name: false, both left as
// they were, when something has or the rename fails.
bool MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo);

}  // namespace platform

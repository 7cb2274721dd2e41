#pragma once
// Free routines on folders.
#include "core/Text.h"

// The Windows folder as the system reports it (no trailing delimiter is
// added), or empty text when it cannot be had or needs more than 254
// characters. On Linux the user's configuration folder stands in for it.
Text GetWindowsDir();

// A temporary folder of the run, emptied and removed when the program
// exits; empty when there is none.
extern Text TempDirectory;

// Deletes the files the directory reader lists in ADir (clearing read-only
// first); with ARecursive also empties and removes each listed sub-folder.
// ADir itself stays. A sub-folder that is a link is removed as a link and
// never entered, and a file that is a link is deleted without touching what
// it names, so nothing outside ADir is ever deleted or changed. Reports
// nothing: what cannot be deleted stays, with the folders above it.
void EmptyDirectory(const Text& ADir, bool ARecursive);

// Empties and removes TempDirectory when it holds a path.
void RemoveTempDirectory();

// Creates a fresh private scratch folder, records it as TempDirectory and
// returns it (empty text when it cannot be made).
Text CreateTempDirectory();

// The unit's start and finish, in the program's start and exit order.
void FileUtilsStart();
void FileUtilsFinish();

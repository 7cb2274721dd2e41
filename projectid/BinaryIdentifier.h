#pragma once
// The version of a project from its identifier file DBID.BIN: the file's
// first Integer in the binary streamer's encoding.
#include <cstdint>

#include "core/Text.h"

// False when the file is too short to hold a version; raises when it
// cannot be read. Whatever follows the version is never read, so a file of
// gigabytes costs what a file of four bytes does.
bool ReadBinaryIdentifierVersion(const Text& AFile, int32_t& AVersion);

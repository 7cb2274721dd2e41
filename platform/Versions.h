#pragma once
// Version resources of executable files, with the contracts of the Windows
// calls. The Linux build has none: the size is always 0.
#include <cstdint>

#include "core/Text.h"

namespace platform {

// The size of the file's version block, 0 when it has none; AHandle gets
// the value to pass on to ReadVersionBlock.
uint32_t VersionBlockSize(const Text& APath, uint32_t& AHandle);
bool ReadVersionBlock(const Text& APath, uint32_t AHandle, uint32_t ASize, void* ABlock);
// A value of the block by sub-block name; AValue points into the block.
bool QueryVersionValue(const void* ABlock, const Text& ASubBlock, const void*& AValue, uint32_t& ALength);

}  // namespace platform

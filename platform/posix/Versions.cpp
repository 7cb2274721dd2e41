#include "platform/Versions.h"

namespace platform {

// Executables here carry no version resources; callers fall back to the file name.
uint32_t VersionBlockSize(const Text&, uint32_t& AHandle) {
  AHandle = 0;
  return 0;
}

bool ReadVersionBlock(const Text&, uint32_t, uint32_t, void*) { return false; }

bool QueryVersionValue(const void*, const Text&, const void*&, uint32_t&) { return false; }

}  // namespace platform

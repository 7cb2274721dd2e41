#pragma once
// Whether a file could be written, found out without writing it.
#include "core/Text.h"

namespace platform {

// True when APath could be opened for writing, or created in its folder
// (a missing folder counts as creatable); otherwise false with the reason.
// A prediction: what the write itself meets decides.
bool ProbeWritable(const Text& APath, Text& AReason);

}  // namespace platform

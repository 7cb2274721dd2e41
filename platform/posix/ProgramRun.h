#pragma once
// A program run to its end on Linux (TSystemServices::RunToEnd).
#include "platform/Services.h"

namespace platform::posix {

TRunResult RunToEnd(const TProgramRun& ARun);

}  // namespace platform::posix

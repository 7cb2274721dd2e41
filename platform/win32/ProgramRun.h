#pragma once
// A program run to its end on Windows (TSystemServices::RunToEnd).
#include "platform/Services.h"

namespace platform::win32 {

TRunResult RunToEnd(const TProgramRun& ARun);

}  // namespace platform::win32

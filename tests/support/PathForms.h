#pragma once
// Paths written once in a test, in this platform's form.
#include "core/Text.h"
#include "platform/PathText.h"

namespace testing_support {

// AWritten stands for the platform's path delimiter in APath.
inline Text PlatformPath(Text APath, char16_t AWritten) {
  for (char16_t& C : APath)
    if (C == AWritten) C = platform::PathDelim;
  return APath;
}

}  // namespace testing_support

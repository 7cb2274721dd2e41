#include "platform/Process.h"

namespace platform {

// Shared objects come from the system's own search path here.
void SecureProcessStart() {}

}  // namespace platform

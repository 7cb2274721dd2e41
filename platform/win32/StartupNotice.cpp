#include "platform/StartupNotice.h"

namespace platform {

// The busy cursor is the launcher's own (SetBusyCursor), and Windows ends
// it with the process.
TStartupNotice::TStartupNotice() = default;
TStartupNotice::~TStartupNotice() = default;

}  // namespace platform

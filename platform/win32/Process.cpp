#include "platform/Process.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

void SecureProcessStart() { ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

}  // namespace platform

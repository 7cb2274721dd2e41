#pragma once
// Start-up of the program's own process.

namespace platform {

// Call first thing in main. On Windows, DLLs then load from the system folder
// only: the launcher's current folder is often a project folder that came
// from elsewhere.
void SecureProcessStart();

}  // namespace platform

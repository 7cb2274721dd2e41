/*
 * Prepares the process first, then runs the launcher and returns its result.
 */
#include "launcher/LaunchSequence.h"
#include "platform/OwnProcess.h"

int main() {
  platform::SecureProcessStart();
  return Start_Kalventra::RunProgram();
}

#include "launcher/Start_Kalventra.h"
#include "platform/OwnProcess.h"

int main() {
  platform::SecureProcessStart();
  return Start_Kalventra::RunProgram();
}

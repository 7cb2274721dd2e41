#include "launcher/Start_Kalventra.h"
#include "platform/Process.h"

int main() {
  platform::SecureProcessStart();
  return Start_Kalventra::RunProgram();
}

// libFuzzer entry: arbitrary bytes opened as a Paradox table and read whole.
#include "fuzz/ParadoxRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  RunParadoxTable(AData, ASize);
  return 0;
}

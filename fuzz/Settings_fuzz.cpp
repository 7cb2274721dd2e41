// libFuzzer entry: the settings lookup on file bytes of the fuzzer's choosing.
#include "fuzz/SettingsCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  CheckSettingsLookup(AData, ASize);
  return 0;
}

// libFuzzer entry: the streamer's readers on input of the fuzzer's choosing.
#include "fuzz/StreamerScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  RunStreamerScript(AData, ASize);
  return 0;
}

// libFuzzer entry: text-file decoding, line splitting, the name lookup and
// the command-line splitter on input of the fuzzer's choosing.
#include "fuzz/TextDecodingScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (!RunTextDecoding(AData, ASize)) __builtin_trap();
  return 0;
}

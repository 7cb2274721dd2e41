// libFuzzer entry: the hand-over's path mapping on a prefix and a path of
// the fuzzer's choosing.
#include <cstdio>
#include <cstdlib>

#include "fuzz/WinePrefixCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (const std::string Broken = CheckWinePrefixMapping(AData, ASize); !Broken.empty()) {
    std::fprintf(stderr, "wineprefix property broken: %s\n", Broken.c_str());
    std::abort();
  }
  return 0;
}

// libFuzzer entry: the registry reader on text and piece ends of the
// fuzzer's choosing.
#include <cstdio>
#include <cstdlib>

#include "fuzz/RegistryCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (const std::string Broken = CheckRegistryReading(AData, ASize); !Broken.empty()) {
    std::fprintf(stderr, "registry property broken: %s\n", Broken.c_str());
    std::abort();
  }
  return 0;
}

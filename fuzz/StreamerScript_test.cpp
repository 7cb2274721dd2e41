// Every input the fuzzer has ever stopped on, and a few seeds, read again.
#include <gtest/gtest.h>

#include "fuzz/KeptInputs.h"
#include "fuzz/StreamerScript.h"

TEST(StreamerFuzzRegressions, KeptInputsRunCleanly) {
  const auto Inputs = KeptInputs("streamer");
  EXPECT_FALSE(Inputs.empty()) << "no kept inputs";
  for (const auto& [Name, Input] : Inputs) {
    SCOPED_TRACE(Name);
    RunStreamerScript(reinterpret_cast<const uint8_t*>(Input.data()), Input.size());
  }
}

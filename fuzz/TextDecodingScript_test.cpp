// Every input the text-decoding fuzzer has stopped on, and its seeds, read again.
#include <gtest/gtest.h>

#include "fuzz/KeptInputs.h"
#include "fuzz/TextDecodingScript.h"

TEST(TextDecodingFuzzRegressions, KeptInputsKeepTheDecodersPromises) {
  const auto Inputs = KeptInputs("textdecoding");
  EXPECT_FALSE(Inputs.empty()) << "no kept inputs";
  for (const auto& [Name, Input] : Inputs) {
    SCOPED_TRACE(Name);
    EXPECT_TRUE(RunTextDecoding(reinterpret_cast<const uint8_t*>(Input.data()), Input.size()));
  }
}

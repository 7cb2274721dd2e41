// The Paradox reader's kept fuzz inputs, seeds and reproducers, read again.
#include <gtest/gtest.h>

#include "fuzz/KeptInputs.h"
#include "fuzz/ParadoxRun.h"

TEST(ParadoxFuzzRegressions, KeptInputsRunCleanly) {
  const auto Inputs = KeptInputs("paradox");
  EXPECT_FALSE(Inputs.empty()) << "no kept inputs";
  for (const auto& [Name, Input] : Inputs) {
    SCOPED_TRACE(Name);
    RunParadoxTable(reinterpret_cast<const uint8_t*>(Input.data()), Input.size());
  }
}

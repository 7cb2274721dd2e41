// Every input the settings fuzzer has stopped on, and its seeds, read again.
#include <gtest/gtest.h>

#include "fuzz/KeptInputs.h"
#include "fuzz/SettingsCheck.h"

TEST(SettingsFuzzRegressions, KeptInputsAgreeWithThePlainReading) {
  const auto Inputs = KeptInputs("settings");
  EXPECT_FALSE(Inputs.empty()) << "no kept inputs";
  for (const auto& [Name, Input] : Inputs) {
    SCOPED_TRACE(Name);
    CheckSettingsLookup(reinterpret_cast<const uint8_t*>(Input.data()), Input.size());
  }
}

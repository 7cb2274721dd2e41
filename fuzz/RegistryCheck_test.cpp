// Every input the registry fuzzer has stopped on, and its seeds, read
// again; and the plain reading it holds the reader against, on its own.
#include <gtest/gtest.h>

#include "fuzz/KeptInputs.h"
#include "fuzz/RegistryCheck.h"

TEST(RegistryFuzzRegressions, KeptInputsReadAsThePlainReadingReadsThem) {
  const auto Inputs = KeptInputs("registry");
  EXPECT_FALSE(Inputs.empty()) << "no kept inputs";
  for (const auto& [Name, Input] : Inputs) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(CheckRegistryReading(reinterpret_cast<const uint8_t*>(Input.data()), Input.size()), "");
  }
}

// A plain reading that missed values would let the reader miss them too.
TEST(RegistryFuzzRegressions, ThePlainReadingReadsWhatWineWrites) {
  const char* const Registry =
      "WINE REGISTRY Version 2\n"
      "[Software\\\\K\\xe4se] 1\n"
      "@=\"default\"\n"
      "\"Path\"=\"C:\\\\x \\\"q\\\" \\x65e5\\101\"\r\n"
      "\"Number\"=dword:00000001\n"
      "\"Cut\"=\"no end\n"
      "\n"
      "[Software\\\\Other] 1\n"
      "\"Path\"=\"other\"\n"
      "[Software\\\\k\\xe4SE] 2\n"
      "\"Twice\"=\"first\"\n"
      "\"TWICE\"=\"second\"\n";
  const struct {
    Text Key, Name;
    std::optional<Text> Value;
  } Cases[] = {
      {u"Software\\K\u00e4se", u"", Text(u"default")},
      {u"Software\\K\u00e4se", u"path", Text(u"C:\\x \"q\" \u65e5A")},
      {u"Software\\K\u00e4se", u"Number", std::nullopt},
      {u"Software\\K\u00e4se", u"Cut", std::nullopt},
      {u"Software\\K\u00e4se", u"Twice", Text(u"second")},
      {u"Software\\Other", u"Path", Text(u"other")},
      {u"Software\\Other", u"Twice", std::nullopt},
      {u"Software", u"Path", std::nullopt},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(PlainRegistryString(Registry, Case.Key, Case.Name), Case.Value)
        << TextToUtf8(Case.Key) << " " << TextToUtf8(Case.Name);
}

// Every input the wineprefix fuzzer has stopped on, and its seeds, mapped
// again; and the plain name rule it holds the mapping against, on its own.
#include <gtest/gtest.h>

#include "fuzz/KeptInputs.h"
#include "fuzz/WinePrefixCheck.h"

// Two checks that back each other up: stored inputs are replayed through the whole mapping check,
// where an empty string means that every property held, and a fixed table pins the answers of the
// name rule by itself. A broken property is reported as text, so a failed comparison prints what
// went wrong under the input's name.
TEST(WinePrefixFuzzRegressions, KeptInputsMapAsWineResolves) {
  const auto Inputs = KeptInputs("wineprefix");
  // With no inputs the loop below would run zero times and the test would pass without checking
  // anything.
  EXPECT_FALSE(Inputs.empty()) << "no kept inputs";
  for (const auto& [Name, Input] : Inputs) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(CheckWinePrefixMapping(reinterpret_cast<const uint8_t*>(Input.data()), Input.size()), "");
  }
}

// A rule that passed bad names would let the mapping pass them too.
TEST(WinePrefixFuzzRegressions, ThePlainNameRuleRefusesWhatWindowsWouldAlter) {
  using wineprefix::TWindowsNameProblem;
  // Some rows pin which problem wins when a name has two: "tab\there." reports the tab, not the
  // final dot, and "nul." reports the dot, not the device. A lone 0xDCE9 is reported as the byte
  // 0xE9, while a lone 0xD800 is reported unchanged.
  const struct {
    Text Name;
    TWindowsNameProblem Problem;
    char16_t Forbidden;
    Text Meant;
  } Cases[] = {
      {u"plain", TWindowsNameProblem::None, 0, u""},
      {u"a.b", TWindowsNameProblem::None, 0, u""},
      {u"CONSOLE", TWindowsNameProblem::None, 0, u""},
      {u"COM0", TWindowsNameProblem::None, 0, u""},
      {u"conin$x", TWindowsNameProblem::None, 0, u""},
      {u"caf\u00e9 \U0001F600", TWindowsNameProblem::None, 0, u""},
      {u"why?", TWindowsNameProblem::ForbiddenCharacter, u'?', u""},
      {u"tab\there.", TWindowsNameProblem::ForbiddenCharacter, u'\t', u""},
      {u"a\\b", TWindowsNameProblem::ForbiddenCharacter, u'\\', u""},
      {u"caf\xDCE9", TWindowsNameProblem::NotUtf8, 0xE9, u""},
      {u"x\xD800", TWindowsNameProblem::NotUtf8, 0xD800, u""},
      {u"twin. . ", TWindowsNameProblem::TrailingDotOrBlank, 0, u"twin"},
      {u"...", TWindowsNameProblem::TrailingDotOrBlank, 0, u""},
      {u"nul.", TWindowsNameProblem::TrailingDotOrBlank, 0, u"nul"},
      {u"con .txt", TWindowsNameProblem::DeviceName, 0, u"CON"},
      {u"Lpt9.a.b", TWindowsNameProblem::DeviceName, 0, u"LPT9"},
      {u"CONIN$", TWindowsNameProblem::DeviceName, 0, u"CONIN$"},
      {u"conout$.log", TWindowsNameProblem::DeviceName, 0, u"CONOUT$"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(TextToUtf8(Case.Name));
    const wineprefix::TWindowsNameCheck Check = PlainWindowsNameRule(Case.Name);
    EXPECT_EQ(Check.Problem, Case.Problem);
    EXPECT_EQ(Check.Forbidden, Case.Forbidden);
    EXPECT_EQ(Check.Meant, Case.Meant);
  }
}

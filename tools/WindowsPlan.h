#pragma once
// Under a hand-over to Wine, the Windows launcher decides: its own plan
// comes from the ExplainLaunch installed beside it in the prefix, run under
// Wine for the same project.
#include "core/Text.h"
#include "launcher/WineHandOver.h"

struct TWindowsPlan {
  bool Known = false;
  // The Windows tool's exit code and its report (text, or one JSON object)
  // when known; otherwise why not.
  int ExitCode = 1;
  Text Report;
  Text Problem;
};

TWindowsPlan ExplainInPrefix(const Start_Kalventra::THandOverFacts& AFacts, bool AJson);

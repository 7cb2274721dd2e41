/*
 * Keeps one progress line on a stream by writing over it between carriage returns, with FWidth
 * holding how many characters must be covered or erased.
 */
#include "tools/PdxDumpProgress.h"

TPdxProgress::TPdxProgress(std::ostream& AErr, bool AShown, std::chrono::milliseconds AFirstAfter,
                           std::chrono::milliseconds AEvery)
    : FErr(AErr), FShown(AShown), FFirstAfter(AFirstAfter), FEvery(AEvery) {}

void TPdxProgress::Start(std::string ALabel, int64_t ATotal) {
  Finish();
  FLabel = std::move(ALabel);
  FTotal = ATotal;
  FStart = std::chrono::steady_clock::now();
  FLast = FStart;
}

void TPdxProgress::Show(int64_t ADone) {
  const auto Now = std::chrono::steady_clock::now();
  // FWidth is 0 until a line is up, so the first line waits only for FFirstAfter and later ones
  // for FEvery.
  if (Now - FStart < FFirstAfter || (FWidth > 0 && Now - FLast < FEvery)) return;
  FLast = Now;
  std::string Line = "PdxDump: " + FLabel + ": " + std::to_string(ADone) + " of " + std::to_string(FTotal) + " records";
  if (FTotal > 0) Line += " (" + std::to_string(ADone * 100 / FTotal) + "%)";
  // Over the whole of the line before; the cursor back at its start, where
  // a message that comes in between begins.
  const size_t Width = Line.size();
  if (Line.size() < FWidth) Line.append(FWidth - Line.size(), ' ');
  // The length without padding, as blanks need no erasing.
  FWidth = Width;
  FErr << '\r' << Line << '\r' << std::flush;
}

void TPdxProgress::Finish() {
  if (FWidth == 0) return;
  FErr << '\r' << std::string(FWidth, ' ') << '\r' << std::flush;
  FWidth = 0;
}

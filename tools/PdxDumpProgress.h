#pragma once
// A progress line for long work: how many of a table's records are done, on
// one line of stderr that is written over, for a terminal to show.
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

class TPdxProgress {
 public:
  // Shows nothing unless AShown; else the first line after AFirstAfter of
  // work, then a new one at most every AEvery.
  TPdxProgress(std::ostream& AErr, bool AShown, std::chrono::milliseconds AFirstAfter = std::chrono::milliseconds(500),
               std::chrono::milliseconds AEvery = std::chrono::milliseconds(200));
  // Erases the line.
  ~TPdxProgress() { Finish(); }
  TPdxProgress(const TPdxProgress&) = delete;
  TPdxProgress& operator=(const TPdxProgress&) = delete;

  // The work on the table named ALabel, of ATotal records, begins.
  void Start(std::string ALabel, int64_t ATotal);
  // ADone records of it are done. Cheap: looks at the clock now and then.
  void Done(int64_t ADone) {
    if (FShown && (ADone & 255) == 0) Show(ADone);
  }
  // Erases the line, if one was shown.
  void Finish();

 private:
  void Show(int64_t ADone);

  std::ostream& FErr;
  bool FShown;
  std::chrono::milliseconds FFirstAfter, FEvery;
  std::chrono::steady_clock::time_point FStart, FLast;
  std::string FLabel;
  int64_t FTotal = 0;
  size_t FWidth = 0;  // of the line shown; 0: none
};

/*
 * Runs the progress line into a string stream and compares all that was written.
 */
#include "tools/PdxDumpProgress.h"

#include <gtest/gtest.h>

#include <sstream>

using std::chrono::milliseconds;

TEST(PdxDumpProgress, ALineWrittenOverThenErased) {
  std::ostringstream Err;
  {
    TPdxProgress Progress(Err, true, milliseconds(0), milliseconds(0));
    Progress.Start("orders", 512);
    // With no delays only the filter in Done is left: of 512 calls, 256 and 512 pass, giving 50%
    // and 100%.
    for (int64_t Done = 1; Done <= 512; ++Done) Progress.Done(Done);
  }
  const std::string First = "PdxDump: orders: 256 of 512 records (50%)";
  const std::string Last = "PdxDump: orders: 512 of 512 records (100%)";
  EXPECT_EQ(Err.str(), "\r" + First + "\r\r" + Last + "\r\r" + std::string(Last.size(), ' ') + "\r");
}

TEST(PdxDumpProgress, NothingWhereNotShownOrBeforeTheWorkIsLong) {
  for (const bool Shown : {false, true}) {
    std::ostringstream Err;
    {
      // A first wait of a minute keeps even the shown case silent.
      TPdxProgress Progress(Err, Shown, milliseconds(60000));
      Progress.Start("orders", 512);
      for (int64_t Done = 1; Done <= 512; ++Done) Progress.Done(Done);
    }
    EXPECT_EQ(Err.str(), "") << Shown;
  }
}

// libFuzzer entry: arbitrary bytes as a table, written as SQL and by the
// SQLite writer; where the two databases differ, the difference is told and
// the run aborts.
#include <cstdio>
#include <cstdlib>

#include "fuzz/SqlCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const TSqlCheckResult Result = CheckSqlOutputs(AData, ASize);
  if (!Result.Difference.empty()) {
    std::fprintf(stderr, "the SQL and the SQLite writer disagree: %s\n", Result.Difference.c_str());
    std::abort();
  }
  return 0;
}

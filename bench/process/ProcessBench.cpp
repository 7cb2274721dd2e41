// One process snapshot, for bench/process/run.sh: prints the number of
// processes listed.
#include <cstdio>

#include "process/RunningProcesses.h"

int main() {
  const TRunningProcesses Processes;
  std::printf("%d\n", Processes.Count());
  return 0;
}

// PdxDump [--json] [--codepage N] [--no-blobs] TABLE.DB: a Paradox table as
// CSV or JSON lines (see PdxDump --help).
#include <iostream>

#include "platform/OwnProcess.h"
#include "tools/PdxDumpRun.h"
#include "tools/StdoutBytes.h"

int main() {
  // The output's line ends are its own (CRLF in CSV, LF in JSON lines).
  WriteStdoutAsBytes();
  std::ios::sync_with_stdio(false);
  const int Code = RunPdxDump(platform::CommandLineParameters(), std::cout, std::cerr);
  std::cout.flush();
  return Code;
}

// PdxDump [--json | --sql | --sqlite OUT.db] [--codepage N] [--no-blobs] TABLE.DB...:
// Paradox tables as CSV, JSON lines or SQL, or into a SQLite database (see
// PdxDump --help).
#include <iostream>

#include "platform/Console.h"
#include "platform/OwnProcess.h"
#include "tools/PdxDumpRun.h"

int main() {
  // The output's line ends are its own (CRLF in CSV, LF in JSON lines).
  platform::KeepStandardOutputBytes();
  std::ios::sync_with_stdio(false);
  const int Code =
      RunPdxDump(platform::CommandLineParameters(), std::cout, std::cerr, platform::StandardErrorIsTerminal());
  std::cout.flush();
  return Code;
}

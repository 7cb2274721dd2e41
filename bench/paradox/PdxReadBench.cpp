// Opens a Paradox table with the launcher's reader and converts every field
// of every record by its type, printing nothing per value:
//   PdxReadBench TABLE [RUNS]           median time of RUNS (default 5) open-and-convert runs
//   PdxReadBench TABLE [RUNS] --floor   median time of reading the file's bytes once, the floor
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Conversions.h"
#include "paradox/PdxFile.h"
#include "platform/Platform.h"

namespace {

// A sum over every value, so that no conversion is left out.
double ConvertAll(const Text& APath) {
  TPdxFile Table(APath);
  double Sum = 0;
  for (int32_t Index = 0; TPdxRecord* Record = Table.RecordInfo(Index); ++Index) {
    for (int32_t Field = 0; Field < Table.FieldCount(); ++Field) {
      const TPdxFieldInfo& Info = *Table.FieldInfos(Field);
      switch (Info.TypeVal()) {
        case 3: Sum += Record->FieldAsShort(Info.Name(), 0); break;
        case 4: Sum += Record->FieldAsInteger(Info.Name(), 0); break;
        case 6: Sum += Record->FieldAsNumber(Info.Name(), 0); break;
        case 21: Sum += Record->FieldAsDateTime(Info.Name(), 0); break;
        default: Sum += static_cast<double>(Record->FieldAsString(Info.Name(), u"").size());
      }
    }
  }
  return Sum;
}

double ReadBytes(const Text& APath) {
  const auto File = platform::OpenFileForReading(APath);
  std::vector<uint8_t> Bytes(static_cast<size_t>(File->Size()));
  File->ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  return Bytes.empty() ? 0 : Bytes[Bytes.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: PdxReadBench TABLE [RUNS] [--floor]\n");
    return 2;
  }
  const Text Path = Utf8ToText(argv[1]);
  const int Runs = argc > 2 && std::strcmp(argv[2], "--floor") != 0 ? std::atoi(argv[2]) : 5;
  const bool Floor = std::strcmp(argv[argc - 1], "--floor") == 0;
  std::vector<double> Times;
  double Check = 0;
  for (int Run = 0; Run < Runs; ++Run) {
    const auto Start = std::chrono::steady_clock::now();
    Check += Floor ? ReadBytes(Path) : ConvertAll(Path);
    Times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
  }
  std::sort(Times.begin(), Times.end());
  std::printf("%s: median %.2f ms of %d runs (check %g)\n", Floor ? "read the file's bytes once" : "open and convert every field",
              Times[Times.size() / 2], Runs, Check);
  return 0;
}

// Writes an identifier table DBID.DB for the benchmarks: MakeIdTable FILE
// VERSION, one record with the version in DBVRS.
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/ParadoxTables.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const auto Version = static_cast<int32_t>(std::strtol(argv[2], nullptr, 10));
  const std::string Table = testing_support::BuildParadoxTable(
      {{1, 10, "DBNAME"}, {4, 4, "DBVRS"}},
      {testing_support::EncodeAlpha("Harbour", 10) + testing_support::EncodeLong(Version)});
  std::ofstream(argv[1], std::ios::binary).write(Table.data(), static_cast<std::streamsize>(Table.size()));
  return 0;
}

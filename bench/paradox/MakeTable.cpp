// Writes the memory benchmark's table: MakeTable FILE RECORDS, records of
// 20 bytes (a Long and an Alpha of 16).
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ParadoxTables.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const long Count = std::strtol(argv[2], nullptr, 10);
  std::vector<std::string> Records;
  Records.reserve(static_cast<size_t>(Count));
  for (long I = 0; I < Count; ++I)
    Records.push_back(testing_support::EncodeLong(static_cast<int32_t>(I)) +
                      testing_support::EncodeAlpha("record " + std::to_string(I), 16));
  testing_support::TTableLayout Layout;
  Layout.BlockKiB = 16;
  const std::string Table = testing_support::BuildParadoxTable({{4, 4, "ID"}, {1, 16, "NAME"}}, Records, Layout);
  std::ofstream(argv[1], std::ios::binary).write(Table.data(), static_cast<std::streamsize>(Table.size()));
  return 0;
}

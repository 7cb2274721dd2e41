#pragma once
// Opens arbitrary bytes as a Paradox table, and the bytes after a marker as
// its blob file, and reads every field of every record: through the value
// buffer's views and the five conversions, each memo and blob value from
// the blob file, and PdxDump's output of the table. Within a fixed budget of work, so that no input takes
// long.
#include <cstddef>
#include <cstdint>
#include <string_view>

// Between the table's bytes and the blob file's; an input without it is a
// table alone.
constexpr std::string_view BlobFileMarker = "\n--MB--\n";

void RunParadoxTable(const uint8_t* AData, size_t ASize);

#pragma once
// The record the stand-in suite program leaves beside itself: one
// "name=value" line for each thing it received, UTF-8.
#include <string>

namespace suite_record {

constexpr const char* FileName = "received.txt";

// Writes the record next to AExecutable in one step (a temporary file
// renamed into place), so a reader never sees half of it, and shows it on
// standard output where there is one (the Windows stand-in is windowed and
// mostly has none: the tests read the file).
void Publish(const std::string& AExecutablePath, const std::string& ARecord);

}  // namespace suite_record

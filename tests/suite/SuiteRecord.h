#pragma once
// The record the stand-in suite program leaves beside itself: one
// "name=value" line for each thing it received, UTF-8.
#include <map>
#include <string>

namespace suite_record {

constexpr const char* FileName = "received.txt";

// Writes the record next to AExecutable in one step (a temporary file
// renamed into place), so a reader never sees half of it, and shows it on
// standard output where there is one (the Windows stand-in is windowed and
// mostly has none: the tests read the file).
void Publish(const std::string& AExecutablePath, const std::string& ARecord);

// A record read back: each line's value by its name.
inline std::map<std::string, std::string> Parse(const std::string& ARecord) {
  std::map<std::string, std::string> Values;
  size_t Start = 0;
  while (Start < ARecord.size()) {
    const size_t End = ARecord.find('\n', Start);
    const std::string Line = ARecord.substr(Start, End - Start);
    const size_t Equals = Line.find('=');
    if (Equals != std::string::npos) Values[Line.substr(0, Equals)] = Line.substr(Equals + 1);
    Start = End == std::string::npos ? ARecord.size() : End + 1;
  }
  return Values;
}

}  // namespace suite_record

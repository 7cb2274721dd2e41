#pragma once
// What the PdxDump tests share: a run of the tool with its outputs caught,
// and the table of every field type: t.db and its blob file T.MB, two
// records, texts in code page 850 (see PdxDumpTestTable.cpp).
#include <filesystem>
#include <string>
#include <vector>

#include "core/Text.h"

namespace testing_support {

struct TRun {
  int Code;
  std::string Out, Err;
};

// PdxDump run with these arguments, its standard output and error caught.
TRun Dump(const std::vector<Text>& AArguments);
// The record lines of the table's JSON dump.
std::vector<std::string> JsonRecords(const Text& ATable);

// Writes the table into AFolder; returns the blob file's bytes.
std::string WriteEveryTypeTable(const std::filesystem::path& AFolder);

// A graphic blob as stored: 8 bytes (kind, the image's length) and the image.
std::string StoredGraphic(const std::string& AImage);

}  // namespace testing_support

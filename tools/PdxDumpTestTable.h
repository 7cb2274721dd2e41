#pragma once
// The PdxDump tests' table of every field type: t.db and its blob file T.MB,
// two records, texts in code page 850 (see PdxDumpTestTable.cpp).
#include <filesystem>
#include <string>

namespace testing_support {

// Writes the table into AFolder; returns the blob file's bytes.
std::string WriteEveryTypeTable(const std::filesystem::path& AFolder);

// A graphic blob as stored: 8 bytes (kind, the image's length) and the image.
std::string StoredGraphic(const std::string& AImage);

}  // namespace testing_support

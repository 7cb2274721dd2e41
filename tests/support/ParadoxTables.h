#pragma once
// Paradox table files built byte by byte for tests, and the table format's
// encodings of field values.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct TTableField {
  uint8_t Type;
  uint8_t Size;
  std::string Name;
};

struct TTableLayout {
  uint8_t FileVersionID = 12;  // 5 and above with file type 0: descriptors at 120
  uint8_t FileType = 0;
  uint8_t BlockKiB = 2;
  int32_t NumRecords = -1;     // -1: the number of records given
  // Zero bytes between field names and after the table name.
  size_t NameGap = 1;
  // Blocks listed in this order in the file; empty: file order.
  bool ReverseBlockChain = false;
  // Non-empty: the table name area as real writers keep it, these bytes
  // zero-padded to its fixed size (79 bytes, 261 from version 12).
  std::string TableNameArea;
  // The code page the header names (headers with descriptors at 120 only).
  uint16_t CodePage = 0;
};

// A table with the fields and the records (each the record's stored bytes),
// as many records to a block as fit. A BCD field (type 23) takes 17 bytes of
// a record; its size is its decimals.
std::string BuildParadoxTable(const std::vector<TTableField>& AFields, const std::vector<std::string>& ARecords,
                              const TTableLayout& ALayout = {});

// Field values as the table format stores them.
std::string EncodeShort(int16_t AValue);
std::string EncodeLong(int32_t AValue);
std::string EncodeNumber(double AValue);
std::string EncodeAlpha(const std::string& AText, size_t ASize);

// A blob file (.MB) holding AValues: a header chunk, then the values of up to
// SmallBlobLimit bytes in blocks of 64 slots, each larger one in a block of
// its own. AReferences gets, for each value, the 10 bytes a record keeps to
// place it.
constexpr size_t SmallBlobLimit = 2048;
std::string BuildBlobFile(const std::vector<std::string>& AValues, std::vector<std::string>& AReferences);
// A memo or blob field of ALeaderSize + 10 bytes: the value's first bytes,
// then the reference.
std::string EncodeBlobField(const std::string& AValue, const std::string& AReference, size_t ALeaderSize);

}  // namespace testing_support

#pragma once
// Paradox tables written by pxlib, so that the reader meets files it did not
// write itself. Native builds only.
#include <string>

namespace testing_support {

struct TPxlibRow {
  int Version;
  std::string Name;
  double Number;
};

// Writes a table with the fields DBVRS (Long), NAME (Alpha 20) and AMOUNT
// (Number), one record a row. False when pxlib refuses.
bool WritePxlibTable(const std::string& APath, const TPxlibRow* ARows, size_t ACount);

// Writes one record: ID (Long) 7, AMOUNT (BCD, 2 decimals) 12.34, DAY (Date)
// the day number ADay, DBVRS (Long) AVersion.
bool WritePxlibBcdTable(const std::string& APath, int ADay, int AVersion);

struct TPxlibBlobRow {
  int Id;
  std::string Amount;  // a decimal as pxlib takes it
  std::string Note;
  std::string Data;
};

// Writes ID (Long), AMOUNT (BCD, 2 decimals), NOTE (memo, a leader of 10
// bytes) and DATA (binary blob, no leader), one record a row, the values
// beyond the leaders in the blob file ABlobPath; the header names code page
// ACodePage. False when pxlib refuses.
bool WritePxlibBlobTable(const std::string& APath, const std::string& ABlobPath, const TPxlibBlobRow* ARows,
                         size_t ACount, int ACodePage);

}  // namespace testing_support

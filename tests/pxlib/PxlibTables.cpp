/*
 * Builds Paradox table files with pxlib for the tests to read back. Each writer makes a document,
 * declares the fields, creates the file, packs its values by hand into one fixed-size record
 * buffer and then closes and deletes the document. Written carries the outcome: once creating the
 * file or putting a record fails, no further record is put, yet the document is still released.
 */
#include "tests/pxlib/PxlibTables.h"

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <vector>

namespace testing_support {

bool WritePxlibTable(const std::string& APath, const TPxlibRow* ARows, size_t ACount) {
  pxdoc_t* Doc = PX_new();
  if (Doc == nullptr) return false;
  // pxlib takes the field list and frees it with the document.
  auto* Fields = static_cast<pxfield_t*>(Doc->malloc(Doc, 3 * sizeof(pxfield_t), "fields"));
  Fields[0] = {PX_strdup(Doc, "DBVRS"), pxfLong, 4, 0};
  Fields[1] = {PX_strdup(Doc, "NAME"), pxfAlpha, 20, 0};
  Fields[2] = {PX_strdup(Doc, "AMOUNT"), pxfNumber, 8, 0};
  bool Written = PX_create_file(Doc, Fields, 3, APath.c_str(), pxfFileTypNonIndexDB) == 0;
  // The fields lie back to back: DBVRS at 0, NAME at 4, AMOUNT at 24, so 4 + 20 + 8 = 32 bytes.
  std::vector<char> Record(32);
  for (size_t I = 0; Written && I < ACount; ++I) {
    PX_put_data_long(Doc, Record.data(), 4, ARows[I].Version);
    // pxlib takes a non-const char pointer, so the name is copied out of the const row.
    std::string Name = ARows[I].Name;
    PX_put_data_alpha(Doc, Record.data() + 4, 20, Name.data());
    PX_put_data_double(Doc, Record.data() + 24, 8, ARows[I].Number);
    Written = PX_put_record(Doc, Record.data()) >= 0;
  }
  PX_close(Doc);
  PX_delete(Doc);
  return Written;
}

bool WritePxlibBcdTable(const std::string& APath, int ADay, int AVersion) {
  pxdoc_t* Doc = PX_new();
  if (Doc == nullptr) return false;
  auto* Fields = static_cast<pxfield_t*>(Doc->malloc(Doc, 4 * sizeof(pxfield_t), "fields"));
  Fields[0] = {PX_strdup(Doc, "ID"), pxfLong, 4, 0};
  Fields[1] = {PX_strdup(Doc, "AMOUNT"), pxfBCD, 17, 2};
  Fields[2] = {PX_strdup(Doc, "DAY"), pxfDate, 4, 0};
  Fields[3] = {PX_strdup(Doc, "DBVRS"), pxfLong, 4, 0};
  bool Written = PX_create_file(Doc, Fields, 4, APath.c_str(), pxfFileTypNonIndexDB) == 0;
  // BCD takes 17 bytes whatever its decimals, so DAY starts at 4 + 17 = 21, DBVRS at 25, and the
  // record ends at 29.
  std::vector<char> Record(29);
  char Amount[] = "12.34";
  PX_put_data_long(Doc, Record.data(), 4, 7);
  PX_put_data_bcd(Doc, Record.data() + 4, 2, Amount);
  // A Paradox date is stored as a four-byte day number, so the long writer serves for it.
  PX_put_data_long(Doc, Record.data() + 21, 4, ADay);
  PX_put_data_long(Doc, Record.data() + 25, 4, AVersion);
  Written = Written && PX_put_record(Doc, Record.data()) >= 0;
  PX_close(Doc);
  PX_delete(Doc);
  return Written;
}

bool WritePxlibBlobTable(const std::string& APath, const std::string& ABlobPath, const TPxlibBlobRow* ARows,
                         size_t ACount, int ACodePage) {
  pxdoc_t* Doc = PX_new();
  if (Doc == nullptr) return false;
  auto* Fields = static_cast<pxfield_t*>(Doc->malloc(Doc, 4 * sizeof(pxfield_t), "fields"));
  Fields[0] = {PX_strdup(Doc, "ID"), pxfLong, 4, 0};
  Fields[1] = {PX_strdup(Doc, "AMOUNT"), pxfBCD, 17, 2};
  Fields[2] = {PX_strdup(Doc, "NOTE"), pxfMemoBLOb, 20, 0};
  Fields[3] = {PX_strdup(Doc, "DATA"), pxfBLOb, 10, 0};
  bool Written = PX_create_file(Doc, Fields, 4, APath.c_str(), pxfFileTypNonIndexDB) == 0 &&
                 PX_set_value(Doc, "codepage", static_cast<float>(ACodePage)) == 0 &&
                 PX_set_blob_file(Doc, ABlobPath.c_str()) == 0;
  std::vector<char> Record(51);
  for (size_t I = 0; Written && I < ACount; ++I) {
    // One buffer serves all rows; clearing it keeps one row's bytes out of the next.
    std::fill(Record.begin(), Record.end(), '\0');
    std::string Amount = ARows[I].Amount, Note = ARows[I].Note, Data = ARows[I].Data;
    PX_put_data_long(Doc, Record.data(), 4, ARows[I].Id);
    PX_put_data_bcd(Doc, Record.data() + 4, 2, Amount.data());
    // Ten bytes of a blob field are taken by the reference to the blob, which leaves NOTE 20 - 10
    // = 10 bytes of leader and DATA none. The length is passed along because the data may contain
    // zero bytes.
    PX_put_data_blob(Doc, Record.data() + 21, 20, Note.data(), static_cast<int>(Note.size()));
    PX_put_data_blob(Doc, Record.data() + 41, 10, Data.data(), static_cast<int>(Data.size()));
    Written = PX_put_record(Doc, Record.data()) >= 0;
  }
  PX_close(Doc);
  PX_delete(Doc);
  return Written;
}

}  // namespace testing_support

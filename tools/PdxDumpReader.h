#pragma once
// A table's values as PdxDump's outputs take them, typed: texts from the
// table's code page, exact BCD decimals, ISO dates and times, memos and blobs
// from the blob file, a graphic's image without the bytes stored before it.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "paradox/PdxBlobFile.h"
#include "paradox/PdxFieldTypes.h"
#include "paradox/PdxFile.h"
#include "tools/PdxDumpText.h"

struct TPdxDumpOptions {
  bool Json = false;
  // False: memos and blobs as the record keeps them; the blob file is not read.
  bool Blobs = true;
  // The code page of the table's texts; -1: the one its header names.
  int32_t CodePage = -1;
};

enum class TPdxValueKind {
  Null,     // a blank field, or a value that could not be read
  Integer,  // Short, Long, AutoInc: Integer, and Text in decimal
  Real,     // Number, Currency: Real, and Text its shortest form
  Decimal,  // BCD: Text, an exact decimal
  Logical,  // Integer 0 or 1, Text "false" or "true"
  Text,     // Alpha, memos, dates and times: Text, UTF-8
  Bytes,    // blobs other than memos, Bytes fields, unknown types: Bytes
};

struct TPdxValue {
  TPdxValueKind Kind = TPdxValueKind::Null;
  // A Text of the dump's own making (a date or a time): ASCII letters,
  // digits and punctuation that no output needs to escape or quote.
  bool Plain = false;
  // The text went to the caller's line, not into Text.
  bool InLine = false;
  int64_t Integer = 0;
  double Real = 0;
  std::string Text;
  std::span<const uint8_t> Bytes;
};

// Names for fields named AStored (UTF-8, in field order) that no two columns
// share: an empty name becomes "fieldN", N the field's position from 1; a
// name an earlier one already has, ASCII letters in either case alike (as
// SQLite tells names apart), gets "_2", or the first of "_3", "_4", ... that
// is free.
std::vector<std::string> UniqueFieldNames(const std::vector<std::string>& AStored);

class TPdxValueReader {
 public:
  // ABlobs null: there is no blob file to read, for the reason ABlobProblem
  // gives. Tells AErr when the table's code page has no conversion here.
  TPdxValueReader(TPdxFile& ATable, TPdxBlobFile* ABlobs, std::string ABlobProblem, const TPdxDumpOptions& AOptions,
                  std::ostream& AErr);

  // Field AField of record ARecord, whose stored bytes are ABytes (the
  // table's StoredRecordSize() of them). Valid until the next call. A value
  // that cannot be read is told on AErr, counted, and null.
  // AInto given: the text of a number, a logical, a BCD or a date or time
  // is appended to it instead (InLine tells), so that a line is made
  // without copying each value.
  const TPdxValue& Read(int32_t ARecord, const uint8_t* ABytes, int32_t AField, std::string* AInto = nullptr);
  // The values that could not be read, or not written.
  int64_t Problems() const { return FProblems; }
  // Tells AErr, and counts, that an output cannot hold the value of field
  // AField of record ARecord, for the reason AWhy.
  void Unwritable(int32_t ARecord, int32_t AField, const std::string& AWhy) { Problem(ARecord, AField, AWhy); }
  // Field AField's name in UTF-8, as every output names it (see
  // UniqueFieldNames).
  const std::string& FieldName(int32_t AField) const { return FNames[static_cast<size_t>(AField)]; }
  TTableText& Texts() { return FText; }
  // From now on integers, reals and logicals come in Integer and Real only,
  // without their text: for an output that stores them typed.
  void LeaveNumbersUntold() { FNumberTexts = false; }

 private:
  const TPdxValue& Set(TPdxValueKind AKind, std::string AText = {});
  // The value is of kind AKind, its text made in FValue.Text already.
  const TPdxValue& Made(TPdxValueKind AKind, bool APlain = false) {
    FValue.Kind = AKind;
    FValue.Plain = APlain;
    FValue.InLine = FInto != &FValue.Text;
    return FValue;
  }
  const TPdxValue& SetBytes(std::span<const uint8_t> ABytes);
  // The value of a memo or blob field, whose stored bytes are in FField.
  const TPdxValue& BlobValue(int32_t ARecord, int32_t AField, uint8_t ATypeVal);
  // A graphic's image, or its stored bytes with a warning.
  const TPdxValue& GraphicValue(int32_t ARecord, int32_t AField);
  // Tells AErr why a value is not written; the value is null.
  const TPdxValue& Problem(int32_t ARecord, int32_t AField, const std::string& AWhy);
  void Tell(int32_t ARecord, int32_t AField, const std::string& AWhat);

  TPdxFile& FTable;
  TPdxBlobFile* FBlobs;
  std::string FBlobProblem;
  TPdxDumpOptions FOptions;
  std::ostream& FErr;
  TTableText FText;
  std::vector<std::string> FNames;
  int64_t FProblems = 0;
  TPdxValue FValue;
  // Where each field lies in a record.
  struct TLayout {
    int32_t Offset, Length;
    uint8_t TypeVal;
    TPdxStorage Storage;
    uint8_t Decimals;
  };
  std::vector<TLayout> FLayouts;
  int32_t FStoredSize;
  // The field being read: its stored bytes, in the record or, for a field
  // the record's stored bytes cut short, in FCopy with zeros after them.
  std::span<const uint8_t> FField;
  // Reused for every value: such a field's bytes, a blob's bytes.
  std::vector<uint8_t> FCopy, FBlob;
  // Where Read appends a value's text: FValue.Text or the caller's line.
  std::string* FInto = nullptr;
  bool FNumberTexts = true;
};

#pragma once
// PdxDump's output: a table's fields and records as CSV or as JSON lines,
// values as their authors stored them: texts from the table's code page,
// exact BCD decimals, memos and blobs from the blob file.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "paradox/PdxBlobFile.h"
#include "paradox/PdxFile.h"
#include "tools/PdxDumpText.h"

struct TPdxDumpOptions {
  bool Json = false;
  // False: memos and blobs as the record keeps them; the blob file is not read.
  bool Blobs = true;
  // The code page of the table's texts; -1: the one its header names.
  int32_t CodePage = -1;
};

class TPdxDumpWriter {
 public:
  // ABlobs null: there is no blob file to read, for the reason ABlobProblem
  // gives. A value that cannot be read is told on AErr and written as null
  // (an empty cell).
  TPdxDumpWriter(TPdxFile& ATable, TPdxBlobFile* ABlobs, std::string ABlobProblem, const TPdxDumpOptions& AOptions,
                 std::ostream& AErr);

  void Write(std::ostream& AOut);
  // The values that could not be read.
  int64_t Problems() const { return FProblems; }

 private:
  // A value and whether it is text (quoted in JSON); empty and not text: null.
  struct TValue {
    std::string Text;
    bool Quoted = false;
  };

  TValue FieldValue(int32_t ARecord, TPdxRecord& AValues, int32_t AField);
  // The value of a memo or blob field, whose stored bytes are in FStored.
  TValue BlobFieldValue(int32_t ARecord, int32_t AField, uint8_t ATypeVal);
  // Tells AErr why a value is not written; the value is null.
  TValue Problem(int32_t ARecord, int32_t AField, const std::string& AWhy);
  void WriteJson(std::ostream& AOut);
  void WriteCsv(std::ostream& AOut);

  TPdxFile& FTable;
  TPdxBlobFile* FBlobs;
  std::string FBlobProblem;
  TPdxDumpOptions FOptions;
  std::ostream& FErr;
  TTableText FText;
  int64_t FProblems = 0;
  // Reused for every value: the field's stored bytes, a blob's bytes.
  std::vector<uint8_t> FStored, FBlob;
};

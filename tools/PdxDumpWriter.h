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
#include "tools/PdxDumpReader.h"
#include "tools/PdxDumpText.h"

class TPdxDumpWriter {
 public:
  // ABlobs null: there is no blob file to read, for the reason ABlobProblem
  // gives. A value that cannot be read is told on AErr and written as null
  // (an empty cell).
  TPdxDumpWriter(TPdxFile& ATable, TPdxBlobFile* ABlobs, std::string ABlobProblem, const TPdxDumpOptions& AOptions,
                 std::ostream& AErr);

  // The records ARecords gives, or all of the table's.
  void Write(std::ostream& AOut, TPdxRecordCursor& ARecords);
  void Write(std::ostream& AOut);
  // The values that could not be read.
  int64_t Problems() const { return FValues.Problems(); }

 private:
  void WriteJson(std::ostream& AOut, TPdxRecordCursor& ARecords);
  void WriteCsv(std::ostream& AOut, TPdxRecordCursor& ARecords);

  TPdxFile& FTable;
  TPdxDumpOptions FOptions;
  TPdxValueReader FValues;
  TTableText& FText;
  // The fields whose values JSON quotes although they come into the line
  // itself: dates and times.
  std::vector<bool> FQuotedInLine;
};

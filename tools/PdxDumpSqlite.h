#pragma once
// PdxDump's SQLite output: tables into one SQLite database file, each a
// table of its own with typed columns, each in one transaction, so that a
// table not written leaves the database as it was.
#include <memory>
#include <ostream>
#include <string>

#include "core/Text.h"
#include "paradox/PdxFile.h"
#include "tools/PdxDumpProgress.h"
#include "tools/PdxDumpReader.h"

struct sqlite3;

class TPdxSqliteOutput {
 public:
  // Opens the database at APath, made when there is none; null, with the
  // reason in AProblem, when it cannot be opened or is no database.
  static std::unique_ptr<TPdxSqliteOutput> Open(const Text& APath, std::string& AProblem);
  ~TPdxSqliteOutput();
  TPdxSqliteOutput(const TPdxSqliteOutput&) = delete;
  TPdxSqliteOutput& operator=(const TPdxSqliteOutput&) = delete;

  // The table read through AValues as the table AName (a value that cannot
  // be read is NULL, told by AValues). A table of that name is refused unless
  // AReplace. False, told on AErr, when it is not written (nor the database
  // changed): refused, or the database failed.
  bool Write(TPdxFile& ATable, TPdxValueReader& AValues, TPdxRecordCursor& ARecords, const std::string& AName,
             bool AReplace, TPdxProgress& AProgress, std::ostream& AErr);
  // The connection written to: the only way to read back what a database
  // opened as ":memory:" holds.
  sqlite3* Connection() const { return FDatabase; }

 private:
  explicit TPdxSqliteOutput(sqlite3* ADatabase) : FDatabase(ADatabase) {}

  // Runs ASql; false when it fails.
  bool Execute(const std::string& ASql);
  bool HasTable(const std::string& AName, bool& AHas);
  // The CREATE TABLE statement and the records' INSERTs, in the open transaction.
  bool Fill(TPdxFile& ATable, TPdxValueReader& AValues, TPdxRecordCursor& ARecords, const std::string& AName,
            TPdxProgress& AProgress);

  sqlite3* FDatabase;
};

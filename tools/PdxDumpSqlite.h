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
  // Opens the database at APath; null, with the reason in AProblem, when it
  // cannot be opened or is no database. ":memory:" is a database in memory.
  // Where nothing has the name APath yet, the database is made under a name
  // of its own beside it (APath and ".partial") and gets APath at Finish:
  // until then nothing is at APath, so a run that fails or is killed leaves
  // no part of a database there. Holding nothing of the user's, that file is
  // written without a rollback journal on the disk and without waiting for
  // the disk at each table; an existing database keeps SQLite's full care.
  static std::unique_ptr<TPdxSqliteOutput> Open(const Text& APath, std::string& AProblem);
  // Without Finish, a database made by this run is removed.
  ~TPdxSqliteOutput();
  TPdxSqliteOutput(const TPdxSqliteOutput&) = delete;
  TPdxSqliteOutput& operator=(const TPdxSqliteOutput&) = delete;

  // The table read through AValues as the table AName (a value that cannot
  // be read is NULL, told by AValues). A table of that name is refused unless
  // AReplace. False, told on AErr, when it is not written (nor the database
  // changed): refused, or the database failed.
  bool Write(TPdxFile& ATable, TPdxValueReader& AValues, TPdxRecordCursor& ARecords, const std::string& AName,
             bool AReplace, TPdxProgress& AProgress, std::ostream& AErr);

  // Closes the database. One made by this run gets the name APath, written
  // through to the disk first, once a table is in it, and is removed when
  // none is. False, and why in AProblem, when it cannot get that name (the
  // tables written are kept under the name it had).
  bool Finish(std::string& AProblem);

  // The connection, for a caller that reads back what was written; null
  // after Finish.
  sqlite3* Connection() const { return FDatabase; }

 private:
  TPdxSqliteOutput(sqlite3* ADatabase, Text APath, Text ANewFile)
      : FDatabase(ADatabase), FPath(std::move(APath)), FNewFile(std::move(ANewFile)) {}

  // Runs ASql; false when it fails.
  bool Execute(const std::string& ASql);
  bool HasTable(const std::string& AName, bool& AHas);
  // The CREATE TABLE statement and the records' INSERTs, in the open transaction.
  bool Fill(TPdxFile& ATable, TPdxValueReader& AValues, TPdxRecordCursor& ARecords, const std::string& AName,
            TPdxProgress& AProgress);

  sqlite3* FDatabase;
  Text FPath;
  // The file a database made by this run is written in; empty for one that
  // was there.
  Text FNewFile;
  bool FWritten = false;
};

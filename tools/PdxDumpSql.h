#pragma once
// PdxDump's SQL output: a table as a CREATE TABLE statement and one INSERT
// a record in one transaction, every name and text quoted so that none can
// change a statement, and written so that a database's own client loads
// every value exactly: control characters never stand in a literal (a client
// may rewrite a line end), decimals are never read as floating point.
#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/Text.h"
#include "paradox/PdxFile.h"
#include "tools/PdxDumpReader.h"

// The database the SQL is for.
enum class TSqlDialect { Sqlite, Postgresql };

// "name", a double quote inside doubled.
std::string SqlIdentifier(std::string_view AName);
// 'text', a single quote inside doubled.
std::string SqlString(std::string_view AText);
// X'hex', two digits a byte.
std::string SqlBinary(std::span<const uint8_t> ABytes);
// A text as the dialect's expression of it: a literal as SqlString gives,
// control characters (below 0x20, and 0x7F) outside it: in SQLite as
// char(...) joined on with ||, in PostgreSQL in an E'...' literal as \xNN.
std::string SqlText(std::string_view AText, TSqlDialect ADialect);
// SQLite's column type of a field of type ATypeVal, as --sqlite and the
// SQLite SQL make it: INTEGER, REAL, BOOLEAN, TEXT (BCD too, which a numeric
// affinity would round) or BLOB.
const char* SqliteColumnType(uint8_t ATypeVal);
// The name of the table stored at APath: its file name without the folder
// and the extension, in UTF-8.
std::string SqlTableName(const Text& APath);

// A double as an expression that SQLite evaluates to exactly that double:
// its significand as an integer made REAL, then multiplied or divided by
// powers of two, each step exact. Finite values only.
std::string SqliteExactReal(double AValue);

// How SQLite reads a number's text (its own conversion, which does not give
// every text the nearest double).
class TSqliteNumberReading;

class TPdxSqlWriter {
 public:
  TPdxSqlWriter(TPdxFile& ATable, TPdxValueReader& AValues, std::string ATableName, TSqlDialect ADialect);
  ~TPdxSqlWriter();

  void Write(std::ostream& AOut, TPdxRecordCursor& ARecords);

 private:
  // The column type of field AField in the dialect.
  std::string ColumnType(int32_t AField) const;
  // Appends the value of field AField of record ARecord to ALine.
  void AppendValue(int32_t ARecord, int32_t AField, const TPdxValue& AValue, std::string& ALine);

  TPdxFile& FTable;
  TPdxValueReader& FValues;
  std::string FName;
  TSqlDialect FDialect;
  // SQLite only: a number whose shortest text SQLite would not read back
  // exactly is written as SqliteExactReal gives it.
  std::unique_ptr<TSqliteNumberReading> FNumbers;
};

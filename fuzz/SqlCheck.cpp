#include "fuzz/SqlCheck.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/Exceptions.h"
#include "core/MemoryStream.h"
#include "fuzz/ParadoxRun.h"
#include "paradox/PdxBlobFile.h"
#include "paradox/PdxFieldTypes.h"
#include "paradox/PdxFile.h"
#include "tools/PdxDumpProgress.h"
#include "tools/PdxDumpReader.h"
#include "tools/PdxDumpRun.h"
#include "tools/PdxDumpSql.h"
#include "tools/PdxDumpSqlite.h"
#include "tools/PdxDumpValues.h"

namespace {

// Values written, each blob counted by its size: a header may claim 65535
// records of 32767 fields, and each value goes through two databases. Twice
// as many fields as SQLite takes columns are enough to meet its refusal.
constexpr int64_t Budget = int64_t{1} << 14;
constexpr int32_t MostFields = 4096;

// A quote and a blank, so that every statement must quote the name.
constexpr const char* TableName = "fuzz \"table\"";

// What the SQLite writer says of a table it does not write, before the reason.
std::string NotWritten() { return "PdxDump: table " + SqlIdentifier(TableName) + " not written: "; }

// The reason either output gives when reading the table fails midway.
std::string ReadingFailed(const Exception& AError) {
  return std::string("the table file failed while it was read: ") + AError.what();
}

struct TDatabaseEnd {
  void operator()(sqlite3* ADatabase) const { sqlite3_close(ADatabase); }
};
using TDatabase = std::unique_ptr<sqlite3, TDatabaseEnd>;

struct TStatementEnd {
  void operator()(sqlite3_stmt* AStatement) const { sqlite3_finalize(AStatement); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementEnd>;

std::unique_ptr<TMemoryStream> StreamOf(std::string_view ABytes) {
  auto Stream = std::make_unique<TMemoryStream>();
  Stream->Write(ABytes.data(), static_cast<int32_t>(ABytes.size()));
  Stream->SetPosition(0);
  return Stream;
}

// The table as PdxDump opens one: streamed, records of size 0 refused before
// anything is written. Raises what the table's reading raises.
std::unique_ptr<TPdxFile> OpenTable(std::string_view ABytes) {
  auto Table = std::make_unique<TPdxFile>(StreamOf(ABytes), TPdxRecordReading::Streamed);
  if (Table->Header().RecordSize == 0) TPdxRecordCursor(*Table).Next();
  return Table;
}

bool HasBlobFields(const TPdxFile& ATable) {
  for (int32_t I = 0; I < ATable.FieldCount(); ++I)
    if (IsBlobType(ATable.FieldInfos(I)->TypeVal())) return true;
  return false;
}

// The records a cursor gives, counted up to ALimit (and one more).
int64_t RecordsUpTo(TPdxFile& ATable, int64_t ALimit) {
  int64_t Count = 0;
  try {
    TPdxRecordCursor Records(ATable);
    while (Count <= ALimit && Records.Next() != nullptr) ++Count;
  } catch (const Exception&) {
    // Both outputs meet the same failure, after as many records.
  }
  return Count;
}

// One output's run: a table of its own, read as PdxDump reads it.
struct TRun {
  TRun(std::string_view ATableBytes, const std::string_view* ABlobBytes, const TPdxDumpOptions& AOptions)
      : Table(OpenTable(ATableBytes)) {
    std::string BlobProblem = "no blob file beside the table to read the value from";
    if (AOptions.Blobs && HasBlobFields(*Table) && ABlobBytes != nullptr) {
      try {
        Blobs = std::make_unique<TPdxBlobFile>(StreamOf(*ABlobBytes));
      } catch (const Exception& Error) {
        BlobProblem = "the blob file cannot be read: " + TextToUtf8(Error.Message());
      }
    }
    Values = std::make_unique<TPdxValueReader>(*Table, Blobs.get(), BlobProblem, AOptions, Told);
    Records = std::make_unique<TPdxRecordCursor>(*Table);
  }

  std::unique_ptr<TPdxFile> Table;
  std::unique_ptr<TPdxBlobFile> Blobs;
  // What the value reader tells of values it cannot read.
  std::ostringstream Told;
  std::unique_ptr<TPdxValueReader> Values;
  std::unique_ptr<TPdxRecordCursor> Records;
  // Why the output did not write the table; empty when it did.
  std::string Refusal;
};

// The SQL for SQLite, loaded into a new in-memory database; null, with the
// reason in the run's Refusal, when it is not.
TDatabase LoadSql(TRun& ARun) {
  std::ostringstream Sql;
  try {
    TPdxSqlWriter(*ARun.Table, *ARun.Values, TableName, TSqlDialect::Sqlite).Write(Sql, *ARun.Records);
  } catch (const Exception& Error) {
    ARun.Refusal = ReadingFailed(Error);
    return nullptr;
  }
  sqlite3* Raw = nullptr;
  sqlite3_open(":memory:", &Raw);
  TDatabase Database(Raw);
  if (sqlite3_exec(Raw, Sql.str().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    ARun.Refusal = sqlite3_errmsg(Raw);
    return nullptr;
  }
  // COMMIT ran: a client that stops at the end leaves nothing unsaved.
  if (sqlite3_get_autocommit(Raw) == 0) {
    ARun.Refusal = "the SQL leaves its transaction open";
    return nullptr;
  }
  return Database;
}

// The SQLite writer into an in-memory database; null, with the reason the
// writer told in the run's Refusal, when it does not write the table.
std::unique_ptr<TPdxSqliteOutput> WriteSqlite(TRun& ARun, std::string& ADifference) {
  std::string Problem;
  auto Output = TPdxSqliteOutput::Open(u":memory:", Problem);
  if (!Output) {
    ADifference = "the SQLite writer cannot open an in-memory database: " + Problem;
    return nullptr;
  }
  std::ostringstream Told, Nowhere;
  TPdxProgress Progress(Nowhere, false);
  if (Output->Write(*ARun.Table, *ARun.Values, *ARun.Records, TableName, false, Progress, Told)) return Output;
  const std::string Message = Told.str();
  if (!Message.starts_with(NotWritten()) || !Message.ends_with("\n"))
    ADifference = "the SQLite writer refused the table without its message: " + Message;
  ARun.Refusal = Message.substr(NotWritten().size(), Message.size() - NotWritten().size() - 1);
  return nullptr;
}

// A value of column AColumn of the statement's row, to tell what it is.
std::string Described(sqlite3_stmt* AStatement, int AColumn) {
  const auto Bytes = [&](const void* AData) {
    return HexText(static_cast<const uint8_t*>(AData), static_cast<size_t>(sqlite3_column_bytes(AStatement, AColumn)));
  };
  switch (sqlite3_column_type(AStatement, AColumn)) {
    case SQLITE_INTEGER: return "INTEGER " + std::to_string(sqlite3_column_int64(AStatement, AColumn));
    case SQLITE_FLOAT: {
      const double Value = sqlite3_column_double(AStatement, AColumn);
      uint8_t Bits[sizeof Value];
      std::memcpy(Bits, &Value, sizeof Value);
      std::ostringstream Text;
      Text.precision(17);
      Text << "REAL " << Value << " (bytes " << HexText(Bits, sizeof Bits) << ")";
      return Text.str();
    }
    case SQLITE_TEXT: {
      const auto* Text = sqlite3_column_text(AStatement, AColumn);
      return "TEXT '" + std::string(reinterpret_cast<const char*>(Text), static_cast<size_t>(sqlite3_column_bytes(AStatement, AColumn))) +
             "' (bytes " + Bytes(Text) + ")";
    }
    case SQLITE_BLOB: return "BLOB X'" + Bytes(sqlite3_column_blob(AStatement, AColumn)) + "'";
  }
  return "NULL";
}

bool SameValue(sqlite3_stmt* AExpected, sqlite3_stmt* AActual, int AColumn) {
  const int Type = sqlite3_column_type(AExpected, AColumn);
  if (Type != sqlite3_column_type(AActual, AColumn)) return false;
  switch (Type) {
    case SQLITE_INTEGER: return sqlite3_column_int64(AExpected, AColumn) == sqlite3_column_int64(AActual, AColumn);
    case SQLITE_FLOAT: {
      const double Expected = sqlite3_column_double(AExpected, AColumn), Actual = sqlite3_column_double(AActual, AColumn);
      return std::memcmp(&Expected, &Actual, sizeof Expected) == 0;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      // Asked for as a blob, a text is its bytes as stored.
      const void* Expected = sqlite3_column_blob(AExpected, AColumn);
      const void* Actual = sqlite3_column_blob(AActual, AColumn);
      const int Size = sqlite3_column_bytes(AExpected, AColumn);
      return Size == sqlite3_column_bytes(AActual, AColumn) && (Size == 0 || std::memcmp(Expected, Actual, static_cast<size_t>(Size)) == 0);
    }
  }
  return true;
}

std::string Quoted(const char* AText) {
  if (AText == nullptr) return "(none)";
  std::string Result(1, '"');
  return (Result += AText) += '"';
}

// The first difference between what the query AQuery gives in the two
// databases, of its column names, declared types and rows in order; ARows
// counts the rows alike.
std::string QueryDifference(sqlite3* AExpected, sqlite3* AActual, const std::string& AQuery, int64_t& ARows) {
  sqlite3_stmt* Raw = nullptr;
  if (sqlite3_prepare_v2(AExpected, AQuery.c_str(), -1, &Raw, nullptr) != SQLITE_OK)
    return AQuery + ": the first database refuses it: " + sqlite3_errmsg(AExpected);
  const TStatement Expected(Raw);
  if (sqlite3_prepare_v2(AActual, AQuery.c_str(), -1, &Raw, nullptr) != SQLITE_OK)
    return AQuery + ": the second database refuses it: " + sqlite3_errmsg(AActual);
  const TStatement Actual(Raw);
  const int Columns = sqlite3_column_count(Expected.get());
  if (Columns != sqlite3_column_count(Actual.get()))
    return AQuery + ": " + std::to_string(Columns) + " columns, against " + std::to_string(sqlite3_column_count(Actual.get()));
  for (int I = 0; I < Columns; ++I) {
    const std::string Place = AQuery + ", column " + std::to_string(I + 1) + ": ";
    const std::string Name = Quoted(sqlite3_column_name(Expected.get(), I));
    if (Name != Quoted(sqlite3_column_name(Actual.get(), I)))
      return Place + "named " + Name + ", against " + Quoted(sqlite3_column_name(Actual.get(), I));
    const std::string Type = Quoted(sqlite3_column_decltype(Expected.get(), I));
    if (Type != Quoted(sqlite3_column_decltype(Actual.get(), I)))
      return Place + "declared " + Type + ", against " + Quoted(sqlite3_column_decltype(Actual.get(), I));
  }
  for (int64_t Row = 1;; ++Row) {
    const int Step = sqlite3_step(Expected.get()), Other = sqlite3_step(Actual.get());
    const std::string Place = AQuery + ", row " + std::to_string(Row);
    if (Step != SQLITE_ROW && Step != SQLITE_DONE) return Place + ": the first database fails: " + sqlite3_errmsg(AExpected);
    if (Other != SQLITE_ROW && Other != SQLITE_DONE) return Place + ": the second database fails: " + sqlite3_errmsg(AActual);
    if (Step == SQLITE_DONE && Other == SQLITE_DONE) return {};
    if (Step != Other) return Place + (Step == SQLITE_DONE ? ": only in the second database" : ": only in the first database");
    for (int I = 0; I < Columns; ++I)
      if (!SameValue(Expected.get(), Actual.get(), I))
        return Place + ", column " + Quoted(sqlite3_column_name(Expected.get(), I)) + ": " + Described(Expected.get(), I) +
               ", against " + Described(Actual.get(), I);
    ++ARows;
  }
}

// The names of the tables of ADatabase.
std::vector<std::string> TableNames(sqlite3* ADatabase) {
  std::vector<std::string> Names;
  sqlite3_stmt* Raw = nullptr;
  sqlite3_prepare_v2(ADatabase, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &Raw, nullptr);
  const TStatement Statement(Raw);
  while (Statement && sqlite3_step(Raw) == SQLITE_ROW)
    Names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(Raw, 0)));
  return Names;
}

// Rows counted, and the first difference.
std::string Difference(sqlite3* AExpected, sqlite3* AActual, int64_t& ARows) {
  int64_t Entries = 0;
  std::string Found = QueryDifference(AExpected, AActual, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name", Entries);
  // A plain scan of a table gives its rows in the order they went in.
  for (const std::string& Name : TableNames(AExpected))
    if (Found.empty()) Found = QueryDifference(AExpected, AActual, "SELECT * FROM " + SqlIdentifier(Name), ARows);
  return Found;
}

// The first BCD value of the writer's table that is not a text: stored as a
// number, it would have been rounded.
std::string BcdNotText(sqlite3* ADatabase, const TPdxFile& ATable) {
  sqlite3_stmt* Raw = nullptr;
  sqlite3_prepare_v2(ADatabase, ("SELECT * FROM " + SqlIdentifier(TableName)).c_str(), -1, &Raw, nullptr);
  const TStatement Statement(Raw);
  for (int64_t Row = 1; Statement && sqlite3_step(Raw) == SQLITE_ROW; ++Row)
    for (int I = 0; I < sqlite3_column_count(Raw); ++I) {
      const int Type = sqlite3_column_type(Raw, I);
      if (ATable.FieldInfos(I)->TypeVal() == ftBCD && Type != SQLITE_NULL && Type != SQLITE_TEXT)
        return "row " + std::to_string(Row) + ", BCD column " + std::to_string(I + 1) + ": " + Described(Raw, I);
    }
  return {};
}

}  // namespace

std::string DatabaseDifference(sqlite3* AExpected, sqlite3* AActual) {
  int64_t Rows = 0;
  return Difference(AExpected, AActual, Rows);
}

TSqlCheckResult CheckSqlOutputs(const uint8_t* AData, size_t ASize) {
  TSqlCheckResult Result;
  const std::string_view Input(reinterpret_cast<const char*>(AData), ASize);
  const size_t Marker = Input.find(BlobFileMarker);
  const std::string_view TableBytes = Input.substr(0, Marker);
  std::string_view BlobBytes;
  if (Marker != std::string_view::npos) BlobBytes = Input.substr(Marker + BlobFileMarker.size());
  const std::string_view* Blobs = Marker != std::string_view::npos ? &BlobBytes : nullptr;
  TPdxDumpOptions Options;
  Options.Blobs = ASize % 2 == 0;

  try {
    const std::unique_ptr<TPdxFile> Table = OpenTable(TableBytes);
    if (!TableRefusal(*Table).empty()) {
      Result.Outcome = TSqlCheckOutcome::Refused;
      return Result;
    }
    const int64_t Fields = Table->FieldCount();
    if (Fields > MostFields) {
      Result.Outcome = TSqlCheckOutcome::OverBudget;
      return Result;
    }
    const int64_t PerValue = 1 + static_cast<int64_t>(BlobBytes.size()) / 256;
    const int64_t Records = RecordsUpTo(*Table, Budget / (Fields * PerValue));
    if (std::max<int64_t>(Records, 1) * Fields * PerValue > Budget) {
      Result.Outcome = TSqlCheckOutcome::OverBudget;
      return Result;
    }
  } catch (const Exception&) {
    return Result;  // not a table: PdxDump says so, for either output alike
  }

  TRun Sql(TableBytes, Blobs, Options), Sqlite(TableBytes, Blobs, Options);
  const TDatabase Loaded = LoadSql(Sql);
  const std::unique_ptr<TPdxSqliteOutput> Written = WriteSqlite(Sqlite, Result.Difference);
  std::string& Found = Result.Difference;
  if (!Found.empty()) return Result;
  if (Loaded && !Written) Found = "only the SQLite writer refused the table: " + Sqlite.Refusal;
  else if (!Loaded && Written) Found = "only the SQL was refused: " + Sql.Refusal;
  else if (!Loaded && Sql.Refusal != Sqlite.Refusal)
    Found = "the two refusals differ: SQL: " + Sql.Refusal + "; SQLite: " + Sqlite.Refusal;
  if (!Loaded || !Written) {
    if (Found.empty()) Result.Outcome = TSqlCheckOutcome::RefusedAlike;
    return Result;
  }
  Result.Outcome = TSqlCheckOutcome::Written;
  // Each wrote every record, and told the same of the same values.
  if (Sql.Told.str() != Sqlite.Told.str())
    Found = "the values told differ: SQL:\n" + Sql.Told.str() + "SQLite:\n" + Sqlite.Told.str();
  else if (Sql.Values->Problems() != Sqlite.Values->Problems())
    Found = "the problems counted differ: " + std::to_string(Sql.Values->Problems()) + " in SQL, " +
            std::to_string(Sqlite.Values->Problems()) + " in SQLite";
  else if (Sql.Records->RecordsGiven() != Sqlite.Records->RecordsGiven())
    Found = "the records read differ: " + std::to_string(Sql.Records->RecordsGiven()) + " for SQL, " +
            std::to_string(Sqlite.Records->RecordsGiven()) + " for SQLite";
  else if (sqlite3_get_autocommit(Written->Connection()) == 0)
    Found = "the SQLite writer leaves its transaction open";
  else if (Found = Difference(Loaded.get(), Written->Connection(), Result.Rows); Found.empty())
    Found = BcdNotText(Written->Connection(), *Sqlite.Table);
  return Result;
}

#include "tools/PdxDumpSqlite.h"

#include <sqlite3.h>

#include "core/Exceptions.h"
#include "paradox/PdxFieldTypes.h"
#include "tools/PdxDumpSql.h"

namespace {

struct TStatementEnd {
  void operator()(sqlite3_stmt* AStatement) const { sqlite3_finalize(AStatement); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementEnd>;

int Bind(sqlite3_stmt* AStatement, int AIndex, const TPdxValue& AValue) {
  switch (AValue.Kind) {
    case TPdxValueKind::Null: return sqlite3_bind_null(AStatement, AIndex);
    case TPdxValueKind::Integer:
    case TPdxValueKind::Logical: return sqlite3_bind_int64(AStatement, AIndex, AValue.Integer);
    case TPdxValueKind::Real: return sqlite3_bind_double(AStatement, AIndex, AValue.Real);
    case TPdxValueKind::Decimal:
    case TPdxValueKind::Text:
      return sqlite3_bind_text64(AStatement, AIndex, AValue.Text.data(), AValue.Text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    case TPdxValueKind::Bytes:
      if (AValue.Bytes.empty()) return sqlite3_bind_zeroblob(AStatement, AIndex, 0);
      return sqlite3_bind_blob64(AStatement, AIndex, AValue.Bytes.data(), AValue.Bytes.size(), SQLITE_TRANSIENT);
  }
  return SQLITE_MISUSE;
}

}  // namespace

std::unique_ptr<TPdxSqliteOutput> TPdxSqliteOutput::Open(const Text& APath, std::string& AProblem) {
  sqlite3* Database = nullptr;
  // One thread uses the connection: SQLite's own locks would only cost.
  const int Code = sqlite3_open_v2(TextToUtf8(APath).c_str(), &Database,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<TPdxSqliteOutput> Output(new TPdxSqliteOutput(Database));
  // A file that is no database shows at its first reading.
  if (Code != SQLITE_OK || !Output->Execute("SELECT count(*) FROM sqlite_master")) {
    AProblem = Database != nullptr ? sqlite3_errmsg(Database) : sqlite3_errstr(Code);
    return nullptr;
  }
  sqlite3_busy_timeout(Database, 5000);
  // Room for the pages of a table being written; the rest goes to the file.
  Output->Execute("PRAGMA cache_size = -16384");
  return Output;
}

TPdxSqliteOutput::~TPdxSqliteOutput() { sqlite3_close(FDatabase); }

bool TPdxSqliteOutput::Execute(const std::string& ASql) {
  return sqlite3_exec(FDatabase, ASql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool TPdxSqliteOutput::HasTable(const std::string& AName, bool& AHas) {
  sqlite3_stmt* Raw = nullptr;
  // Names are told apart as SQLite tells them: ASCII letters in any case alike.
  sqlite3_prepare_v2(FDatabase, "SELECT 1 FROM sqlite_master WHERE name = ?1 COLLATE NOCASE", -1, &Raw, nullptr);
  const TStatement Statement(Raw);
  if (!Statement || sqlite3_bind_text(Raw, 1, AName.c_str(), -1, SQLITE_TRANSIENT) != SQLITE_OK) return false;
  const int Code = sqlite3_step(Raw);
  AHas = Code == SQLITE_ROW;
  return Code == SQLITE_ROW || Code == SQLITE_DONE;
}

bool TPdxSqliteOutput::Fill(TPdxFile& ATable, TPdxValueReader& AValues, TPdxRecordCursor& ARecords,
                            const std::string& AName, TPdxProgress& AProgress) {
  const std::string Table = SqlIdentifier(AName);
  std::string Create = "CREATE TABLE " + Table + " (", Insert = "INSERT INTO " + Table + " VALUES (";
  for (int32_t I = 0; I < ATable.FieldCount(); ++I) {
    Create += (I > 0 ? ", " : "") + SqlIdentifier(AValues.FieldName(I)) + " " +
              SqliteColumnType(ATable.FieldInfos(I)->TypeVal());
    Insert += (I > 0 ? ", ?" : "?");
  }
  if (!Execute(Create + ")")) return false;
  sqlite3_stmt* Raw = nullptr;
  sqlite3_prepare_v2(FDatabase, (Insert + ")").c_str(), -1, &Raw, nullptr);
  const TStatement Statement(Raw);
  if (!Statement) return false;
  AProgress.Start(AName, ATable.RecordCount());
  int32_t Index = 0;
  for (const uint8_t* Record; (Record = ARecords.Next()) != nullptr; ++Index) {
    for (int32_t I = 0; I < ATable.FieldCount(); ++I)
      if (Bind(Raw, I + 1, AValues.Read(Index, Record, I)) != SQLITE_OK) return false;
    if (sqlite3_step(Raw) != SQLITE_DONE || sqlite3_reset(Raw) != SQLITE_OK) return false;
    AProgress.Done(Index + 1);
  }
  AProgress.Finish();
  return true;
}

bool TPdxSqliteOutput::Write(TPdxFile& ATable, TPdxValueReader& AValues, TPdxRecordCursor& ARecords,
                             const std::string& AName, bool AReplace, TPdxProgress& AProgress, std::ostream& AErr) {
  const std::string Told = "PdxDump: table " + SqlIdentifier(AName) + " not written: ";
  if (!Execute("BEGIN IMMEDIATE")) {
    AErr << Told << sqlite3_errmsg(FDatabase) << "\n";
    return false;
  }
  bool Has = false;
  std::string Problem;
  if (!HasTable(AName, Has)) Problem = sqlite3_errmsg(FDatabase);
  else if (Has && !AReplace) Problem = "the database already has a table of that name (--replace replaces it)";
  else if (Has && !Execute("DROP TABLE " + SqlIdentifier(AName))) Problem = sqlite3_errmsg(FDatabase);
  else {
    try {
      if (!Fill(ATable, AValues, ARecords, AName, AProgress)) Problem = sqlite3_errmsg(FDatabase);
    } catch (const Exception& Error) {
      Problem = std::string("the table file failed while it was read: ") + Error.what();
    }
    if (Problem.empty() && !Execute("COMMIT")) Problem = sqlite3_errmsg(FDatabase);
  }
  if (Problem.empty()) return true;
  AProgress.Finish();
  Execute("ROLLBACK");
  AErr << Told << Problem << "\n";
  return false;
}

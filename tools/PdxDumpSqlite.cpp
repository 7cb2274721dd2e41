#include "tools/PdxDumpSqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "paradox/PdxFieldTypes.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "tools/PdxDumpSql.h"

namespace {

struct TStatementEnd {
  void operator()(sqlite3_stmt* AStatement) const { sqlite3_finalize(AStatement); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementEnd>;

// Rows go in this many to an INSERT (fewer where the table has so many
// fields that the statement would hold more parameters than SQLite takes):
// SQLite's cost of running a statement is paid once for them all.
constexpr int32_t RowsAtOnce = 64;
// And sooner once their texts and bytes come to this much, so that big blobs
// are not held for long.
constexpr size_t HeldAtMost = size_t{1} << 20;

// A value of a row waiting to go in: a number as such, a text or bytes as
// the part At, Size of the rows' held bytes.
struct TWaiting {
  TPdxValueKind Kind;
  int64_t Integer;
  double Real;
  size_t At, Size;
};

// AHeld stays as it is until the statement has run: SQLite reads the texts
// and bytes there, not copies of them.
int Bind(sqlite3_stmt* AStatement, int AIndex, const TWaiting& AValue, const std::string& AHeld) {
  switch (AValue.Kind) {
    case TPdxValueKind::Null: return sqlite3_bind_null(AStatement, AIndex);
    case TPdxValueKind::Integer:
    case TPdxValueKind::Logical: return sqlite3_bind_int64(AStatement, AIndex, AValue.Integer);
    case TPdxValueKind::Real: return sqlite3_bind_double(AStatement, AIndex, AValue.Real);
    case TPdxValueKind::Decimal:
    case TPdxValueKind::Text:
      return sqlite3_bind_text64(AStatement, AIndex, AHeld.data() + AValue.At, AValue.Size, SQLITE_STATIC,
                                 SQLITE_UTF8);
    case TPdxValueKind::Bytes:
      if (AValue.Size == 0) return sqlite3_bind_zeroblob(AStatement, AIndex, 0);
      return sqlite3_bind_blob64(AStatement, AIndex, AHeld.data() + AValue.At, AValue.Size, SQLITE_STATIC);
  }
  return SQLITE_MISUSE;
}

// INSERT INTO ATable VALUES (?, ...), ... : ARows rows of AFields values.
std::string InsertStatement(const std::string& ATable, int32_t AFields, int32_t ARows) {
  std::string Row = "(";
  for (int32_t I = 0; I < AFields; ++I) Row += I > 0 ? ", ?" : "?";
  Row += ")";
  std::string Sql = "INSERT INTO " + ATable + " VALUES ";
  for (int32_t I = 0; I < ARows; ++I) (Sql += I > 0 ? ", " : "") += Row;
  return Sql;
}

}  // namespace

std::unique_ptr<TPdxSqliteOutput> TPdxSqliteOutput::Open(const Text& APath, std::string& AProblem) {
  // Memory statistics cost a lock at every allocation, and nothing here
  // reads them. Taken only before SQLite's first use; a no-op after it.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  Text NewFile;
  uint32_t Attributes = 0;
  if (APath != u":memory:" && !platform::ReadAttributes(APath, Attributes)) {
    // A name of its own: a file left by a run that was killed stays as it is.
    for (int I = 1; I <= 100; ++I) {
      Text Candidate = APath + u".partial";
      if (I > 1) (Candidate += u"-") += Utf8ToText(std::to_string(I));
      if (platform::CreateNewFile(Candidate)) {
        NewFile = Candidate;
        break;
      }
      if (!platform::ReadAttributes(Candidate, Attributes)) break;  // not taken: the folder refuses
    }
    if (NewFile.empty()) {
      AProblem = "no new file can be made beside it";
      return nullptr;
    }
  }
  sqlite3* Database = nullptr;
  // One thread uses the connection: SQLite's own locks would only cost.
  const int Code = sqlite3_open_v2(TextToUtf8(NewFile.empty() ? APath : NewFile).c_str(), &Database,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<TPdxSqliteOutput> Output(new TPdxSqliteOutput(Database, APath, NewFile));
  // A file that is no database shows at its first reading.
  if (Code != SQLITE_OK || !Output->Execute("SELECT count(*) FROM sqlite_master")) {
    AProblem = Database != nullptr ? sqlite3_errmsg(Database) : sqlite3_errstr(Code);
    return nullptr;
  }
  sqlite3_busy_timeout(Database, 5000);
  if (NewFile.empty()) {
    // Room for the pages of a table being written; the rest goes to the file.
    Output->Execute("PRAGMA cache_size = -16384");
  } else {
    // Nothing of the user's is in the file until it gets its name, so the
    // care that keeps a database whole through a crash is not needed: the
    // journal that rolls back a table not written is kept in memory, and
    // the disk is waited for once, at Finish. Big pages: fewer writes, and
    // fewer pages to split as rows come in. Pages go to the file as they
    // fill, with no journal to write first, so a small cache does.
    Output->Execute("PRAGMA page_size = 65536");
    Output->Execute("PRAGMA cache_size = -2048");
    Output->Execute("PRAGMA journal_mode = MEMORY");
    Output->Execute("PRAGMA synchronous = OFF");
    Output->Execute("PRAGMA locking_mode = EXCLUSIVE");
  }
  return Output;
}

TPdxSqliteOutput::~TPdxSqliteOutput() {
  sqlite3_close(FDatabase);
  if (!FNewFile.empty()) platform::RemoveFile(FNewFile);
}

bool TPdxSqliteOutput::Finish(std::string& AProblem) {
  const bool Closed = sqlite3_close(FDatabase) == SQLITE_OK;
  FDatabase = nullptr;
  if (FNewFile.empty()) return true;
  const Text NewFile = std::exchange(FNewFile, Text());
  if (!FWritten) {
    platform::RemoveFile(NewFile);
    return true;
  }
  if (Closed && platform::MoveNewFileIntoPlace(NewFile, FPath)) return true;
  AProblem = "the file written could not be given that name (has a file of that name come meanwhile?); the "
             "tables written are in " + TextToUtf8(NewFile);
  return false;
}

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
  const int32_t Fields = ATable.FieldCount();
  std::string Create = "CREATE TABLE " + Table + " (";
  for (int32_t I = 0; I < Fields; ++I)
    Create += (I > 0 ? ", " : "") + SqlIdentifier(AValues.FieldName(I)) + " " +
              SqliteColumnType(ATable.FieldInfos(I)->TypeVal());
  if (!Execute(Create + ")")) return false;
  const auto Prepare = [&](int32_t ARows) {
    sqlite3_stmt* Raw = nullptr;
    sqlite3_prepare_v2(FDatabase, InsertStatement(Table, Fields, ARows).c_str(), -1, &Raw, nullptr);
    return TStatement(Raw);
  };
  const TStatement One = Prepare(1);
  if (!One) return false;
  TStatement Many;  // made when the first rows for it are there
  const int32_t Rows =
      std::max(1, std::min(RowsAtOnce, sqlite3_limit(FDatabase, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / Fields));
  std::vector<TWaiting> Waiting;
  Waiting.reserve(static_cast<size_t>(Rows * Fields));
  std::string Held;
  const auto Run = [&](sqlite3_stmt* AStatement, size_t AFrom, int32_t ARows) {
    for (int32_t I = 0; I < ARows * Fields; ++I)
      if (Bind(AStatement, I + 1, Waiting[AFrom + static_cast<size_t>(I)], Held) != SQLITE_OK) return false;
    return sqlite3_step(AStatement) == SQLITE_DONE && sqlite3_reset(AStatement) == SQLITE_OK;
  };
  const auto Flush = [&]() {
    const auto Count = static_cast<int32_t>(Waiting.size() / static_cast<size_t>(Fields));
    bool Done = true;
    if (Count == Rows && Rows > 1) {
      if (!Many) Many = Prepare(Rows);
      Done = Many && Run(Many.get(), 0, Rows);
    } else {
      for (int32_t Row = 0; Row < Count && Done; ++Row) Done = Run(One.get(), static_cast<size_t>(Row * Fields), 1);
    }
    Waiting.clear();
    Held.clear();
    return Done;
  };
  AValues.LeaveNumbersUntold();
  AProgress.Start(AName, ATable.RecordCount());
  int32_t Index = 0;
  for (const uint8_t* Record; (Record = ARecords.Next()) != nullptr; ++Index) {
    for (int32_t I = 0; I < Fields; ++I) {
      // Dates, times and BCD are made in Held itself; the rest is copied there.
      const size_t At = Held.size();
      const TPdxValue& Value = AValues.Read(Index, Record, I, &Held);
      if (!Value.InLine) {
        Held.resize(At);
        if (Value.Kind == TPdxValueKind::Text || Value.Kind == TPdxValueKind::Decimal) Held += Value.Text;
        else if (Value.Kind == TPdxValueKind::Bytes)
          Held.append(reinterpret_cast<const char*>(Value.Bytes.data()), Value.Bytes.size());
      }
      Waiting.push_back({Value.Kind, Value.Integer, Value.Real, At, Held.size() - At});
    }
    if ((Waiting.size() == static_cast<size_t>(Rows * Fields) || Held.size() >= HeldAtMost) && !Flush()) return false;
    AProgress.Done(Index + 1);
  }
  if (!Waiting.empty() && !Flush()) return false;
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
  if (Problem.empty()) {
    FWritten = true;
    return true;
  }
  AProgress.Finish();
  Execute("ROLLBACK");
  AErr << Told << Problem << "\n";
  return false;
}

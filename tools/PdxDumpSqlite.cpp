#include "tools/PdxDumpSqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "paradox/PdxFieldTypes.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "tools/PdxDumpSql.h"

namespace {

// Finalizes the statement on each way out of a function; one left open would make sqlite3_close
// refuse to close the connection.
struct TStatementEnd {
  void operator()(sqlite3_stmt* AStatement) const { sqlite3_finalize(AStatement); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementEnd>;

// Rows go in this many to an INSERT (fewer where the table has so many
// fields that the statement would hold more parameters than SQLite takes):
// SQLite's cost of running a statement is paid once for them all.
constexpr int32_t RowsAtOnce = 64;
// The thread reading the table hands the inserting one about this many
// values at a time (whole statements' worth, at least one): fewer hand-overs,
// fewer waits for each other.
constexpr int32_t ValuesHanded = 8192;
// And sooner once they come to this many bytes, so that big blobs are not
// held for long.
constexpr size_t HeldAtMost = size_t{1} << 20;

// Rows waiting to go in, one after the other as their values' kinds and
// contents: a number's 8 bytes, a text's or bytes' length (4 bytes) and
// themselves. Compact, because the rows are made on one thread and read on
// another, and the cost of that lies in the bytes carried over. A cache line
// of its own: one thread writes its length as the other reads its neighbour.
struct alignas(64) TBatch {
  std::string Values;
  int32_t Rows = 0;
};

// Makes the value Read put after AAt (the kind's byte and a length's room)
// one of the batch's.
void Append(std::string& AValues, size_t AAt, const TPdxValue& AValue) {
  const auto Put = [&](const void* AWhat, size_t ASize) {
    AValues.resize(AAt + 1);
    AValues.append(static_cast<const char*>(AWhat), ASize);
  };
  AValues[AAt] = static_cast<char>(AValue.Kind);
  switch (AValue.Kind) {
    case TPdxValueKind::Null: AValues.resize(AAt + 1); return;
    case TPdxValueKind::Integer:
    case TPdxValueKind::Logical: Put(&AValue.Integer, sizeof AValue.Integer); return;
    case TPdxValueKind::Real: Put(&AValue.Real, sizeof AValue.Real); return;
    case TPdxValueKind::Decimal:
    case TPdxValueKind::Text:
    case TPdxValueKind::Bytes: break;
  }
  // Dates, times and BCD are made in place; the rest is copied there.
  if (!AValue.InLine) {
    AValues.resize(AAt + 5);
    if (AValue.Kind == TPdxValueKind::Bytes)
      AValues.append(reinterpret_cast<const char*>(AValue.Bytes.data()), AValue.Bytes.size());
    else
      AValues += AValue.Text;
  }
  // No value is longer than a blob, whose length is a 32-bit count.
  const auto Stored = static_cast<uint32_t>(AValues.size() - AAt - 5);
  std::memcpy(&AValues[AAt + 1], &Stored, sizeof Stored);
}

// Binds the value at AAt of AValues, which stay as they are until the
// statement has run: SQLite reads the texts and bytes there, not copies of
// them. AAt moves past it.
int Bind(sqlite3_stmt* AStatement, int AIndex, const std::string& AValues, size_t& AAt) {
  const char* At = AValues.data() + AAt;
  const auto Kind = static_cast<TPdxValueKind>(*At++);
  const auto Number = [&]<typename T>(T AValue) {
    std::memcpy(&AValue, At, sizeof AValue);
    AAt += 1 + sizeof AValue;
    return AValue;
  };
  switch (Kind) {
    case TPdxValueKind::Null: ++AAt; return sqlite3_bind_null(AStatement, AIndex);
    case TPdxValueKind::Integer:
    case TPdxValueKind::Logical: return sqlite3_bind_int64(AStatement, AIndex, Number(int64_t{0}));
    case TPdxValueKind::Real: return sqlite3_bind_double(AStatement, AIndex, Number(0.0));
    case TPdxValueKind::Decimal:
    case TPdxValueKind::Text:
    case TPdxValueKind::Bytes: break;
  }
  const uint32_t Size = Number(uint32_t{0});
  At += sizeof Size;
  AAt += Size;
  if (Kind != TPdxValueKind::Bytes) return sqlite3_bind_text64(AStatement, AIndex, At, Size, SQLITE_STATIC, SQLITE_UTF8);
  if (Size == 0) return sqlite3_bind_zeroblob(AStatement, AIndex, 0);
  return sqlite3_bind_blob64(AStatement, AIndex, At, Size, SQLITE_STATIC);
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

// Batches going from the thread reading a table to the one inserting its
// rows, and back empty: a few in turn, so that the two work at once while the
// memory held stays that of those few, however long the table.
class alignas(64) TBatchQueue {
 public:
  TBatchQueue() {
    for (TBatch& Batch : FBatches) FEmpty.push_back(&Batch);
  }

  // The reader's next batch to fill; null once the inserter has stopped.
  TBatch* Empty() {
    std::unique_lock Lock(FLock);
    FEmptied.wait(Lock, [&] { return FStopped || !FEmpty.empty(); });
    if (FStopped) return nullptr;
    TBatch* Batch = FEmpty.back();
    FEmpty.pop_back();
    Lock.unlock();
    // Its bytes were last read on the inserting thread. Written over in one
    // go, they come back to this thread's cache together, not a line at a
    // time with a wait for each as the values go in.
    Batch->Values.resize(Batch->Values.capacity());
    Batch->Values.clear();
    return Batch;
  }
  void Filled(TBatch* ABatch) {
    {
      const std::lock_guard Lock(FLock);
      FFilled.push_back(ABatch);
    }
    FFilledOne.notify_one();
  }
  // No more batches come: the inserter ends with the last one filled.
  void Close() {
    {
      const std::lock_guard Lock(FLock);
      FClosed = true;
    }
    FFilledOne.notify_one();
  }
  // No more batches go in, those filled included; the reader gets no more.
  void Stop() {
    {
      const std::lock_guard Lock(FLock);
      FStopped = FClosed = true;
      FFilled.clear();
    }
    FFilledOne.notify_one();
    FEmptied.notify_one();
  }

  // The inserter's next batch; null when there is none to come.
  TBatch* Next() {
    std::unique_lock Lock(FLock);
    FFilledOne.wait(Lock, [&] { return FClosed || !FFilled.empty(); });
    if (FFilled.empty()) return nullptr;
    TBatch* Batch = FFilled.front();
    FFilled.pop_front();
    return Batch;
  }
  void Done(TBatch* ABatch) {
    // Room a big value needed is given back, not kept for the table's rest.
    if (ABatch->Values.capacity() > 2 * HeldAtMost) ABatch->Values = std::string();
    ABatch->Values.clear();
    ABatch->Rows = 0;
    {
      const std::lock_guard Lock(FLock);
      FEmpty.push_back(ABatch);
    }
    FEmptied.notify_one();
  }

 private:
  std::mutex FLock;
  std::condition_variable FFilledOne, FEmptied;
  // One being filled, one going in, one waiting between them.
  std::array<TBatch, 3> FBatches;
  std::vector<TBatch*> FEmpty;
  std::deque<TBatch*> FFilled;
  bool FClosed = false, FStopped = false;
};

// Runs a table's INSERTs for the batches it is given, on the thread that
// inserts: what it uses is its own, apart from what the reading thread
// writes as it goes.
class alignas(64) TInserter {
 public:
  TInserter(sqlite3* ADatabase, std::string ATable, int32_t AFields)
      : FDatabase(ADatabase), FTable(std::move(ATable)), FFields(AFields),
        FRows(std::max(1, std::min(RowsAtOnce, sqlite3_limit(ADatabase, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / AFields))),
        FOne(Prepare(1)) {}

  // Rows go in this many to a statement.
  int32_t Rows() const { return FRows; }
  // False when the one-row statement could not be made.
  bool Ready() const { return FOne != nullptr; }

  // Once an Insert has failed: the rest of the table is not to go in.
  bool Failed() const { return FFailed; }

  bool Insert(const TBatch& ABatch) {
    FFailed = !InsertAll(ABatch);
    return !FFailed;
  }

 private:
  bool InsertAll(const TBatch& ABatch) {
    size_t At = 0;
    int32_t Row = 0;
    if (FRows > 1)
      for (; ABatch.Rows - Row >= FRows; Row += FRows) {
        if (!FMany) FMany = Prepare(FRows);  // made when the first rows for it are there
        if (!FMany || !Run(FMany.get(), ABatch, At, FRows)) return false;
      }
    for (; Row < ABatch.Rows; ++Row)
      if (!Run(FOne.get(), ABatch, At, 1)) return false;
    return true;
  }

  TStatement Prepare(int32_t ARows) {
    sqlite3_stmt* Raw = nullptr;
    sqlite3_prepare_v2(FDatabase, InsertStatement(FTable, FFields, ARows).c_str(), -1, &Raw, nullptr);
    return TStatement(Raw);
  }
  bool Run(sqlite3_stmt* AStatement, const TBatch& ABatch, size_t& AAt, int32_t ARows) {
    for (int32_t I = 0; I < ARows * FFields; ++I)
      if (Bind(AStatement, I + 1, ABatch.Values, AAt) != SQLITE_OK) return false;
    return sqlite3_step(AStatement) == SQLITE_DONE && sqlite3_reset(AStatement) == SQLITE_OK;
  }

  sqlite3* FDatabase;
  std::string FTable;
  int32_t FFields, FRows;
  TStatement FOne, FMany;
  bool FFailed = false;
};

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

// The result tells whether the query worked, AHas whether the name is taken; AHas means nothing
// after false.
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
  // Both on the heap: the inserting thread reads nothing beside what this
  // one writes as it reads (sharing a cache line, each write would cost both).
  const auto Inserter = std::make_unique<TInserter>(FDatabase, Table, Fields);
  if (!Inserter->Ready()) return false;
  const int32_t PerBatch = Inserter->Rows() * std::max(1, ValuesHanded / (Inserter->Rows() * Fields));
  const auto Queue = std::make_unique<TBatchQueue>();
  // Without a thread of its own (none to be had, or one processor, with
  // which the two would only take turns) the rows go in on this one, batch
  // by batch.
  std::thread Inserting;
  if (std::thread::hardware_concurrency() != 1) {
    try {
      Inserting = std::thread([Inserter = Inserter.get(), Queue = Queue.get()] {
        while (TBatch* Batch = Queue->Next()) {
          const bool Done = Inserter->Insert(*Batch);
          Queue->Done(Batch);
          if (!Done) Queue->Stop();
        }
      });
    } catch (const std::system_error&) {
    }
  }
  const bool Threaded = Inserting.joinable();
  // However the reading ends, the inserting has stopped before the
  // statements and the batches go.
  struct TJoin {
    TBatchQueue& Queue;
    std::thread& Inserting;
    ~TJoin() {
      Queue.Stop();
      if (Inserting.joinable()) Inserting.join();
    }
  } Join{*Queue, Inserting};
  TBatch* Batch = Queue->Empty();
  // The batch filled goes in; false once inserting has failed.
  const auto Hand = [&]() {
    if (!Threaded) {
      const bool Done = Inserter->Insert(*Batch);
      Queue->Done(Batch);
      Batch = Queue->Empty();
      return Done;
    }
    Queue->Filled(Batch);
    Batch = Queue->Empty();
    return Batch != nullptr;
  };
  AValues.LeaveNumbersUntold();
  AProgress.Start(AName, ATable.RecordCount());
  int32_t Index = 0;
  for (const uint8_t* Record; (Record = ARecords.Next()) != nullptr; ++Index) {
    std::string& Values = Batch->Values;
    for (int32_t I = 0; I < Fields; ++I) {
      const size_t At = Values.size();
      Values.append(5, '\0');
      Append(Values, At, AValues.Read(Index, Record, I, &Values));
    }
    if ((++Batch->Rows == PerBatch || Values.size() >= HeldAtMost) && !Hand()) return false;
    AProgress.Done(Index + 1);
  }
  if (Batch->Rows > 0 && !Hand()) return false;
  Queue->Close();
  if (Threaded) Inserting.join();
  AProgress.Finish();
  return !Inserter->Failed();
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

// Opens a Paradox table with the launcher's reader and converts every field
// of every record by its type, printing nothing per value:
//   PdxReadBench TABLE [RUNS]           median time of RUNS (default 5) open-and-convert runs
//   PdxReadBench TABLE [RUNS] --floor   median time of reading the file's bytes once, the floor
//   PdxReadBench TABLE [RUNS] --by-hand median time of reading the bytes once and converting
//                                       every field of the pxlib-written table (Long, Number,
//                                       Alpha 20, Timestamp) in a loop written for it alone:
//                                       the least the same conversions cost
//   PdxReadBench TABLE [RUNS] --blobs   median time of reading every value, memos and blobs from
//                                       the blob file beside the table, BCD as exact decimals
//   PdxReadBench TABLE [RUNS] --dump    median time of PdxDump's whole CSV output, thrown away
//   PdxReadBench TABLE [RUNS] --json    the same for its JSON lines output
//   PdxReadBench TABLE [RUNS] --sql     the same for its SQL output
//   PdxReadBench TABLE [RUNS] --sqlite  median time of PdxDump --sqlite writing the table into a
//                                       new database file beside it (TABLE.bench.sqlite, removed)
//   PdxReadBench TABLE [RUNS] --sqlite-floor  median time of SQLite alone making that database:
//                                       the same settings, statements and file steps as --sqlite,
//                                       the values read and made before the clock starts, so
//                                       that only binding, SQLite's inserts and the file remain:
//                                       the least --sqlite can take
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "core/Conversions.h"
#include "paradox/PdxBlobFile.h"
#include "paradox/PdxFieldTypes.h"
#include "paradox/PdxFile.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "tools/PdxDumpReader.h"
#include "tools/PdxDumpRun.h"
#include "tools/PdxDumpSql.h"
#include "tools/PdxDumpValues.h"

namespace {

// A sum over every value, so that no conversion is left out.
double ConvertAll(const Text& APath) {
  TPdxFile Table(APath);
  double Sum = 0;
  for (int32_t Index = 0; TPdxRecord* Record = Table.RecordInfo(Index); ++Index) {
    for (int32_t Field = 0; Field < Table.FieldCount(); ++Field) {
      const TPdxFieldInfo& Info = *Table.FieldInfos(Field);
      switch (Info.TypeVal()) {
        case 3: Sum += Record->FieldAsShort(Info.Name(), 0); break;
        case 4: Sum += Record->FieldAsInteger(Info.Name(), 0); break;
        case 6: Sum += Record->FieldAsNumber(Info.Name(), 0); break;
        case 21: Sum += Record->FieldAsDateTime(Info.Name(), 0); break;
        default: Sum += static_cast<double>(Record->FieldAsString(Info.Name(), u"").size());
      }
    }
  }
  return Sum;
}

// Every value: integers converted, BCD as its decimal text, memos and blobs
// read from the blob file; a sum over their sizes.
double ReadWithBlobs(const Text& APath) {
  TPdxFile Table(APath);
  TPdxBlobFile Blobs(TPdxBlobFile::NameBeside(APath));
  std::vector<uint8_t> Stored, Value;
  std::string Decimal;
  double Sum = 0;
  for (int32_t Index = 0; TPdxRecord* Record = Table.RecordInfo(Index); ++Index) {
    for (int32_t Field = 0; Field < Table.FieldCount(); ++Field) {
      const TPdxFieldInfo& Info = *Table.FieldInfos(Field);
      switch (Info.TypeVal()) {
        case ftLong: Sum += Record->FieldAsInteger(Info.Name(), 0); break;
        case ftBCD:
          Record->StoredField(Field, Stored);
          if (BcdText(Stored.data(), Info.FieldSize(), Decimal)) Sum += static_cast<double>(Decimal.size());
          break;
        case ftMemoBlob:
        case ftBLOb: {
          Record->StoredField(Field, Stored);
          Blobs.Read(TPdxBlobReference(Stored.data(), static_cast<int32_t>(Stored.size())), Value);
          Sum += static_cast<double>(Value.size());
          break;
        }
        default: Sum += static_cast<double>(Record->FieldAsString(Info.Name(), u"").size());
      }
    }
  }
  return Sum;
}

// Output that goes nowhere, counted.
class TCountingBuffer : public std::streambuf {
 public:
  double Count = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize ACount) override {
    Count += static_cast<double>(ACount);
    return ACount;
  }
  int_type overflow(int_type AChar) override {
    ++Count;
    return AChar;
  }
};

double Dump(const std::vector<Text>& AArguments) {
  TCountingBuffer Buffer;
  std::ostream Out(&Buffer), Err(&Buffer);
  if (RunPdxDump(AArguments, Out, Err) != 0) std::exit(1);
  return Buffer.Count;
}

// The database --sqlite writes, removed before each run and after the last.
Text BenchDatabase(const Text& APath) { return APath + u".bench.sqlite"; }

void RemoveBenchDatabase(const Text& APath) { std::filesystem::remove(std::filesystem::path(BenchDatabase(APath))); }

std::vector<uint8_t> FileBytes(const Text& APath) {
  const auto File = platform::OpenFileForReading(APath);
  std::vector<uint8_t> Bytes(static_cast<size_t>(File->Size()));
  File->ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  return Bytes;
}

double ReadBytes(const Text& APath) {
  const std::vector<uint8_t> Bytes = FileBytes(APath);
  return Bytes.empty() ? 0 : Bytes[Bytes.size() / 2];
}

template <typename T>
T Stored(const uint8_t* AAt) {
  T Value;
  std::memcpy(&Value, AAt, sizeof Value);
  return Value;
}

// A big-endian stored word with its sign bit flipped (Long), or a Number's
// stored bits (sign bit set: cleared; clear: all inverted).
uint64_t DecodedWord(const uint8_t* AAt, int ASize, bool ANumber) {
  uint64_t Word = 0;
  for (int I = 0; I < ASize; ++I) Word = Word << 8 | AAt[I];
  const uint64_t Sign = uint64_t{1} << (8 * ASize - 1);
  if (Word == 0) return 0;
  if (!ANumber) return Word ^ Sign;
  return (Word & Sign) != 0 ? Word & ~Sign : ~Word;
}

double ByHand(const Text& APath) {
  const std::vector<uint8_t> Bytes = FileBytes(APath);
  const auto RecordSize = Stored<uint16_t>(&Bytes[0]);
  const auto HeaderSize = Stored<uint16_t>(&Bytes[2]);
  const size_t BlockSize = size_t{Bytes[5]} * 1024;
  double Sum = 0;
  for (size_t Block = HeaderSize; Block + 6 <= Bytes.size(); Block += BlockSize) {
    const auto LastOffset = Stored<int16_t>(&Bytes[Block + 4]);
    for (int Offset = 0; Offset <= LastOffset; Offset += RecordSize) {
      const uint8_t* Record = &Bytes[Block + 6 + static_cast<size_t>(Offset)];
      Sum += static_cast<int32_t>(DecodedWord(Record, 4, false));
      Sum += std::bit_cast<double>(DecodedWord(Record + 4, 8, true));
      const uint8_t* Name = Record + 12;
      Sum += static_cast<double>(Text(Name, std::find(Name, Name + 20, uint8_t{0})).size());
      const double Milliseconds = std::bit_cast<double>(DecodedWord(Record + 32, 8, true));
      Sum += Milliseconds / 86400000.0 - 693594.0;
    }
  }
  return Sum;
}

// A table's values as --sqlite binds them, made once.
struct TMadeTable {
  std::string Create, Insert, InsertMany;
  int32_t Fields = 0;
  struct TValue {
    TPdxValueKind Kind;
    int64_t Integer;
    double Real;
    std::string Text;
  };
  std::vector<TValue> Values;
};

// As TPdxSqliteOutput writes a table: rows this many to an INSERT.
constexpr int32_t FloorRowsAtOnce = 64;

TMadeTable MakeTable(const Text& APath) {
  TPdxFile Table(APath, TPdxRecordReading::Streamed);
  TCountingBuffer Nowhere;
  std::ostream Err(&Nowhere);
  TPdxValueReader Reader(Table, nullptr, "no blob file", TPdxDumpOptions{}, Err);
  TMadeTable Made;
  Made.Fields = Table.FieldCount();
  const std::string Name = SqlIdentifier(SqlTableName(APath));
  Made.Create = "CREATE TABLE " + Name + " (";
  std::string Row = "(";
  for (int32_t I = 0; I < Made.Fields; ++I) {
    Made.Create += (I > 0 ? ", " : "") + SqlIdentifier(Reader.FieldName(I)) + " " +
                   SqliteColumnType(Table.FieldInfos(I)->TypeVal());
    Row += I > 0 ? ", ?" : "?";
  }
  Made.Create += ")";
  Row += ")";
  Made.Insert = "INSERT INTO " + Name + " VALUES " + Row;
  Made.InsertMany = Made.Insert;
  for (int32_t I = 1; I < FloorRowsAtOnce; ++I) Made.InsertMany += ", " + Row;
  TPdxRecordCursor Records(Table);
  int32_t Index = 0;
  for (const uint8_t* Record; (Record = Records.Next()) != nullptr; ++Index)
    for (int32_t I = 0; I < Made.Fields; ++I) {
      const TPdxValue& Value = Reader.Read(Index, Record, I);
      Made.Values.push_back({Value.Kind, Value.Integer, Value.Real,
                             Value.Kind == TPdxValueKind::Bytes
                                 ? std::string(reinterpret_cast<const char*>(Value.Bytes.data()), Value.Bytes.size())
                                 : Value.Text});
    }
  return Made;
}

void Check(bool AOk, const char* AWhat) {
  if (AOk) return;
  std::fprintf(stderr, "PdxReadBench: %s failed\n", AWhat);
  std::exit(1);
}

// The settings and steps of TPdxSqliteOutput for a new database.
double SqliteAlone(const TMadeTable& AMade, const Text& ADatabase) {
  const Text Partial = ADatabase + u".partial";
  Check(platform::CreateNewFile(Partial), "making the file");
  sqlite3* Database = nullptr;
  Check(sqlite3_open_v2(TextToUtf8(Partial).c_str(), &Database,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK,
        "opening");
  const auto Run = [&](const std::string& ASql) {
    Check(sqlite3_exec(Database, ASql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, ASql.c_str());
  };
  Run("SELECT count(*) FROM sqlite_master");
  Run("PRAGMA page_size = 65536");
  Run("PRAGMA cache_size = -2048");
  Run("PRAGMA journal_mode = MEMORY");
  Run("PRAGMA synchronous = OFF");
  Run("PRAGMA locking_mode = EXCLUSIVE");
  Run("BEGIN IMMEDIATE");
  Run(AMade.Create);
  sqlite3_stmt *One = nullptr, *Many = nullptr;
  Check(sqlite3_prepare_v2(Database, AMade.Insert.c_str(), -1, &One, nullptr) == SQLITE_OK, "INSERT");
  Check(sqlite3_prepare_v2(Database, AMade.InsertMany.c_str(), -1, &Many, nullptr) == SQLITE_OK, "INSERT");
  const size_t PerRow = static_cast<size_t>(AMade.Fields);
  const size_t Rows = AMade.Values.size() / PerRow;
  for (size_t Row = 0; Row < Rows;) {
    const bool All = Rows - Row >= static_cast<size_t>(FloorRowsAtOnce);
    sqlite3_stmt* Statement = All ? Many : One;
    const size_t Count = (All ? FloorRowsAtOnce : 1) * PerRow;
    for (size_t I = 0; I < Count; ++I) {
      const TMadeTable::TValue& Value = AMade.Values[Row * PerRow + I];
      const int Index = static_cast<int>(I) + 1;
      switch (Value.Kind) {
        case TPdxValueKind::Null: sqlite3_bind_null(Statement, Index); break;
        case TPdxValueKind::Integer:
        case TPdxValueKind::Logical: sqlite3_bind_int64(Statement, Index, Value.Integer); break;
        case TPdxValueKind::Real: sqlite3_bind_double(Statement, Index, Value.Real); break;
        case TPdxValueKind::Bytes:
          sqlite3_bind_blob64(Statement, Index, Value.Text.data(), Value.Text.size(), SQLITE_STATIC);
          break;
        default:
          sqlite3_bind_text64(Statement, Index, Value.Text.data(), Value.Text.size(), SQLITE_STATIC, SQLITE_UTF8);
      }
    }
    Check(sqlite3_step(Statement) == SQLITE_DONE && sqlite3_reset(Statement) == SQLITE_OK, "inserting");
    Row += Count / PerRow;
  }
  sqlite3_finalize(One);
  sqlite3_finalize(Many);
  Run("COMMIT");
  Check(sqlite3_close(Database) == SQLITE_OK, "closing");
  Check(platform::MoveNewFileIntoPlace(Partial, ADatabase), "renaming");
  return static_cast<double>(Rows);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: PdxReadBench TABLE [RUNS] [--floor | --by-hand | --blobs | --dump | --json | --sql | --sqlite | --sqlite-floor]\n");
    return 2;
  }
  const Text Path = Utf8ToText(argv[1]);
  const int Runs = argc > 2 && argv[2][0] != '-' ? std::atoi(argv[2]) : 5;
  const char* Mode = argv[argc - 1];
  const bool Floor = std::strcmp(Mode, "--floor") == 0, Hand = std::strcmp(Mode, "--by-hand") == 0;
  const bool WithBlobs = std::strcmp(Mode, "--blobs") == 0, Dumped = std::strcmp(Mode, "--dump") == 0;
  const bool Json = std::strcmp(Mode, "--json") == 0, Sqlite = std::strcmp(Mode, "--sqlite") == 0;
  const bool Sql = std::strcmp(Mode, "--sql") == 0, SqliteFloor = std::strcmp(Mode, "--sqlite-floor") == 0;
  TMadeTable Made;
  if (SqliteFloor) Made = MakeTable(Path);
  std::vector<double> Times;
  double Check = 0;
  for (int Run = 0; Run < Runs; ++Run) {
    if (Sqlite || SqliteFloor) RemoveBenchDatabase(Path);
    const auto Start = std::chrono::steady_clock::now();
    Check += Floor       ? ReadBytes(Path)
             : Hand      ? ByHand(Path)
             : WithBlobs ? ReadWithBlobs(Path)
             : Dumped    ? Dump({Path})
             : Json      ? Dump({u"--json", Path})
             : Sql       ? Dump({u"--sql", Path})
             : Sqlite    ? Dump({u"--sqlite", BenchDatabase(Path), Path})
             : SqliteFloor ? SqliteAlone(Made, BenchDatabase(Path))
                         : ConvertAll(Path);
    Times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
  }
  if (Sqlite || SqliteFloor) RemoveBenchDatabase(Path);
  std::sort(Times.begin(), Times.end());
  std::printf("%s: median %.2f ms of %d runs (check %g)\n",
              Floor       ? "read the file's bytes once"
              : Hand      ? "the same conversions by hand"
              : WithBlobs ? "open and read every value, blobs included"
              : Dumped    ? "PdxDump's whole CSV output"
              : Json      ? "PdxDump's whole JSON output"
              : Sql       ? "PdxDump's whole SQL output"
              : Sqlite    ? "PdxDump --sqlite into a new database"
              : SqliteFloor ? "SQLite alone making that database, the values made before"
                          : "open and convert every field",
              Times[Times.size() / 2], Runs, Check);
  return 0;
}

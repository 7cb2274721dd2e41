// PdxDump --sqlite: tables written into a SQLite database, read back with
// the SQLite library.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "core/Json.h"
#include "paradox/PdxFieldTypes.h"
#include "paradox/PdxFile.h"
#include "platform/FileServices.h"
#include "tests/support/FaultyFiles.h"
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"
#include "tools/PdxDumpRun.h"
#include "tools/PdxDumpTestTable.h"
#include "tools/PdxDumpValues.h"

using namespace testing_support;

namespace {

// Reads a finished database back through a connection of its own, apart from the one the run wrote
// with, so a test sees only what reached the file. The connection lives as long as the object;
// many tests use a temporary for a single query.
class TDatabase {
 public:
  explicit TDatabase(const Text& APath) {
    // Read-only without the create flag: a missing file fails the expectation here instead of
    // becoming a new, empty database that would confuse later checks of the folder.
    EXPECT_EQ(sqlite3_open_v2(TextToUtf8(APath).c_str(), &FDatabase, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  // SQLite refuses to close a connection with statements still open, which is why JsonRows
  // finalizes its statement before it returns.
  ~TDatabase() { sqlite3_close(FDatabase); }

  // Each row of ASelect as a JSON array, the way the JSON dump writes the
  // record: the columns named in AExactDecimals (BCD) unquoted, BOOLEAN
  // columns as true or false, blobs in hexadecimal.
  std::vector<std::string> JsonRows(const std::string& ASelect, const std::vector<int>& AExactDecimals = {}) {
    sqlite3_stmt* Statement = nullptr;
    // When the statement cannot be prepared, Statement stays null: the loop below is skipped,
    // finalizing null does nothing, and the caller gets no rows beside the failure recorded here.
    EXPECT_EQ(sqlite3_prepare_v2(FDatabase, ASelect.c_str(), -1, &Statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(FDatabase);
    std::vector<std::string> Rows;
    while (Statement != nullptr && sqlite3_step(Statement) == SQLITE_ROW) {
      std::string Row = "[";
      for (int I = 0; I < sqlite3_column_count(Statement); ++I) {
        if (I > 0) Row += ',';
        // Null for a column that is an expression, such as count(*); only a column taken straight
        // from a table has a declared type.
        const char* Declared = sqlite3_column_decltype(Statement, I);
        const auto* Bytes = static_cast<const uint8_t*>(sqlite3_column_blob(Statement, I));
        const auto Size = static_cast<size_t>(sqlite3_column_bytes(Statement, I));
        // SQLite gives a null pointer for NULL and for a blob of no bytes, so both become an empty
        // string here.
        const std::string AsText(reinterpret_cast<const char*>(Bytes), Bytes != nullptr ? Size : 0);
        switch (sqlite3_column_type(Statement, I)) {
          case SQLITE_NULL: Row += "null"; break;
          case SQLITE_INTEGER:
            // SQLite has no boolean storage class: a BOOLEAN column holds integers, and only its
            // declared type tells 1 from true.
            if (Declared != nullptr && std::string(Declared) == "BOOLEAN") Row += sqlite3_column_int64(Statement, I) != 0 ? "true" : "false";
            else Row += std::to_string(sqlite3_column_int64(Statement, I));
            break;
          case SQLITE_FLOAT: Row += NumberText(sqlite3_column_double(Statement, I)); break;
          case SQLITE_TEXT:
            // The positions count from 0 in the result of ASelect, so positions from BcdColumns
            // fit only a query that selects the table's columns in their own order. Such a value
            // is stored as text to stay exact, but the JSON dump has it as a bare number: 12.34,
            // not "12.34".
            if (std::find(AExactDecimals.begin(), AExactDecimals.end(), I) != AExactDecimals.end()) Row += AsText;
            else Row += TextToUtf8(JsonString(Utf8ToText(AsText)));
            break;
          default: Row += "\"" + HexText(Bytes, Size) + "\"";
        }
      }
      Rows.push_back(Row + "]");
    }
    sqlite3_finalize(Statement);
    return Rows;
  }

  // One line for each object in the database, ordered by name, so a stray index or second table
  // would show up in the comparison too.
  std::string Schema() {
    std::string Result;
    for (const std::string& Row : JsonRows("SELECT type, name, sql FROM sqlite_master ORDER BY name")) Result += Row + "\n";
    return Result;
  }

 private:
  sqlite3* FDatabase = nullptr;
};

// Field positions from 0, equal to the column positions of SELECT * because the columns are
// created in field order. For the table of SetUp the result is 10 alone, the eleventh field.
std::vector<int> BcdColumns(const Text& ATable) {
  TPdxFile Table(ATable);
  std::vector<int> Columns;
  for (int32_t I = 0; I < Table.FieldCount(); ++I)
    if (Table.FieldInfos(I)->TypeVal() == ftBCD) Columns.push_back(I);
  return Columns;
}

}  // namespace

// Each test starts with a folder of its own holding t.db, a table of two records, and its blob
// file. Output is only a path: nothing is there until a run makes it.
class PdxDumpSqliteTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteEveryTypeTable(Folder.Path()); }

  TTempFolder Folder;
  // Built from Folder, so this and Output must stay declared after it.
  const Text Table = Folder / u"t.db";
  const Text Output = Folder / u"out.db";
};

// The JSON dump of the same table is the yardstick, so this shows that the two outputs agree; the
// schema and the last query pin down what JSON cannot show, the storage types.
TEST_F(PdxDumpSqliteTest, EveryFieldTypeReadsBackAsTheJsonDumpHasIt) {
  const TRun R = Dump({u"--sqlite", Output, Table});
  ASSERT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "");
  TDatabase Database(Output);
  EXPECT_EQ(Database.JsonRows("SELECT * FROM t", BcdColumns(Table)), JsonRecords(Table));
  // The last field's name byte 0x81 among the texts, in code page 850, must arrive as the UTF-8
  // pair C3 BC. In the query after this, 424D89 is "BM" and the first filler byte: the eight bytes
  // that StoredGraphic puts before the image are gone.
  EXPECT_EQ(Database.Schema(),
            "[\"table\",\"t\",\"CREATE TABLE \\\"t\\\" (\\\"Name\\\" TEXT, \\\"S\\\" INTEGER, \\\"L\\\" INTEGER, "
            "\\\"N\\\" REAL, \\\"Cur\\\" REAL, \\\"D\\\" TEXT, \\\"T\\\" TEXT, \\\"TS\\\" TEXT, \\\"B\\\" BOOLEAN, "
            "\\\"A\\\" INTEGER, \\\"BCD\\\" TEXT, \\\"Memo\xC3\xBC\\\" TEXT, \\\"Bin\\\" BLOB, \\\"Fmt\\\" BLOB, "
            "\\\"Ole\\\" BLOB, \\\"Pic\\\" BLOB)\"]\n");
  // The graphic as its image alone, the BCD exact, as text.
  EXPECT_EQ(Database.JsonRows("SELECT hex(substr(Pic, 1, 3)), typeof(BCD), BCD FROM t WHERE L = 70000"),
            std::vector<std::string>{"[\"424D89\",\"text\",\"12.34\"]"});
}

TEST_F(PdxDumpSqliteTest, NamesAndValuesOfQuotesSemicolonsAndDashesAreKept) {
  // As a value pasted into a statement, this would end its string literal and drop t, the table
  // written just before.
  const std::string Hostile = "x'); DROP TABLE t; --";
  // The table name comes from the file name, so the quote, semicolon and dashes reach the SQL in
  // three places: the table's name, the field names and a value.
  WriteFileBytes(Folder.Path() / "it's;--.db",
                 BuildParadoxTable({{1, 24, "a\"b;--"}, {4, 4, "it's"}},
                                   {EncodeAlpha(Hostile, 24) + EncodeLong(1), EncodeAlpha("\"; --", 24) + EncodeLong(-2)}));
  ASSERT_EQ(Dump({u"--sqlite", Output, Table}).Code, 0);
  const TRun R = Dump({u"--sqlite", Output, Folder / u"it's;--.db"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  TDatabase Database(Output);
  EXPECT_EQ(Database.JsonRows("SELECT name FROM sqlite_master ORDER BY name"),
            (std::vector<std::string>{"[\"it's;--\"]", "[\"t\"]"}));
  // Within a quoted SQL identifier a double quote is written twice, so "a""b;--" names the field
  // a"b;--.
  EXPECT_EQ(Database.JsonRows("SELECT \"a\"\"b;--\", \"it's\" FROM \"it's;--\""),
            (std::vector<std::string>{"[\"x'); DROP TABLE t; --\",1]", "[\"\\\"; --\",-2]"}));
  EXPECT_EQ(Database.JsonRows("SELECT count(*) FROM t"), std::vector<std::string>{"[2]"});
}

TEST_F(PdxDumpSqliteTest, ATableOfTheSameNameIsRefusedUnlessReplaced) {
  ASSERT_EQ(Dump({u"--sqlite", Output, Table}).Code, 0);
  std::filesystem::create_directory(Folder.Path() / "other");
  // T.DB gives the table name T, which differs from t in case alone. SQLite compares table names
  // without regard to case, so the two collide.
  WriteFileBytes(Folder.Path() / "other" / "T.DB", BuildParadoxTable({{4, 4, "Id"}}, {EncodeLong(7)}));
  const Text Other = Folder / u"other/T.DB";

  TRun R = Dump({u"--sqlite", Output, Other});
  EXPECT_EQ(R.Code, 1);
  EXPECT_EQ(R.Err, "PdxDump: table \"T\" not written: the database already has a table of that name (--replace replaces it)\n");
  // Still the two records of the first table; the refused one has a single record.
  EXPECT_EQ(TDatabase(Output).JsonRows("SELECT count(*) FROM t"), std::vector<std::string>{"[2]"});

  R = Dump({u"--sqlite", Output, u"--replace", Other});
  EXPECT_EQ(R.Code, 0) << R.Err;
  TDatabase Database(Output);
  // The replacing table brings its own spelling, T, and the next query still finds it as t.
  EXPECT_EQ(Database.JsonRows("SELECT name FROM sqlite_master"), std::vector<std::string>{"[\"T\"]"});
  EXPECT_EQ(Database.JsonRows("SELECT * FROM t"), std::vector<std::string>{"[7]"});
}

TEST_F(PdxDumpSqliteTest, AnUnreadableValueIsNullAndEveryRowGoesIn) {
  ASSERT_EQ(Dump({u"--sqlite", Output, Table}).Code, 0);
  // Record 300 of 400 holds a BCD that is no decimal number.
  std::vector<std::string> Records;
  // Index 299 is record 300, since the message counts from 1. Its bytes AB hold the half-bytes A
  // and B, which are no decimal digits; the other records carry zeros there. Both forms are 17
  // bytes long, one byte and then 16.
  for (int I = 0; I < 400; ++I)
    Records.push_back(EncodeLong(I) + (I == 299 ? std::string(1, '\xC2') + std::string(16, '\xAB')
                                                : std::string("\xC2", 1) + std::string(16, '\0')));
  const std::string Bad = BuildParadoxTable({{4, 4, "Id"}, {23, 2, "Amount"}}, Records);
  WriteFileBytes(Folder.Path() / "t2.db", Bad);
  std::filesystem::create_directory(Folder.Path() / "again");
  WriteFileBytes(Folder.Path() / "again" / "t.db", Bad);

  // A new table, and one replacing the table there: both written, the value NULL.
  for (const auto& [Failing, Name] : {std::pair{Folder / u"t2.db", std::string("t2")}, {Folder / u"again/t.db", "t"}}) {
    // --replace is given both times, so the first round also shows that it is accepted when there
    // is no table of that name to replace.
    const TRun R = Dump({u"--sqlite", Output, u"--replace", Failing});
    // The table is written, yet the run ends with 1 because a value was lost.
    EXPECT_EQ(R.Code, 1);
    EXPECT_EQ(R.Err.find("PdxDump: record 300, field Amount: not a BCD number"), 0u) << R.Err;
    // The first line break is also the last character: exactly one line is told, although 400
    // records were read.
    EXPECT_EQ(R.Err.find('\n'), R.Err.size() - 1) << R.Err;
    TDatabase Database(Output);
    // count(Amount) passes over NULL, so 400 rows with one unreadable value give 399.
    EXPECT_EQ(Database.JsonRows("SELECT count(*), count(Amount) FROM " + Name), std::vector<std::string>{"[400,399]"});
    EXPECT_EQ(Database.JsonRows("SELECT Id FROM " + Name + " WHERE Amount IS NULL"), std::vector<std::string>{"[299]"});
  }
  // Tables before and after one that cannot be read are written.
  WriteFileBytes(Folder.Path() / "ok.db", BuildParadoxTable({{4, 4, "Id"}}, {EncodeLong(1)}));
  WriteFileBytes(Folder.Path() / "ok2.db", BuildParadoxTable({{4, 4, "Id"}}, {EncodeLong(2)}));
  // The missing table stands between two good ones, and the run goes on past it: its code is 2,
  // but both ok and ok2 are in.
  const TRun R = Dump({u"--sqlite", Output, Folder / u"ok.db", Folder / u"missing.db", Folder / u"ok2.db"});
  EXPECT_EQ(R.Code, 2);
  EXPECT_EQ(TDatabase(Output).JsonRows("SELECT name FROM sqlite_master ORDER BY name"),
            (std::vector<std::string>{"[\"ok\"]", "[\"ok2\"]", "[\"t\"]", "[\"t2\"]"}));
}

TEST_F(PdxDumpSqliteTest, AnOutputThatCannotBeWrittenIsToldAndLeftAlone) {
  // Paths no one may write, root included: inside a file; a file that is no database.
  WriteFileBytes(Folder.Path() / "file", "not a folder");
  WriteFileBytes(Folder.Path() / "notes.txt", std::string(4096, 'n'));
  // The third path is the folder itself, which exists but cannot be opened as a file.
  for (const Text& Unwritable : {Folder / u"file/out.db", Folder / u"notes.txt", Folder.Path().u16string()}) {
    const TRun R = Dump({u"--sqlite", Unwritable, Table});
    EXPECT_EQ(R.Code, 2) << TextToUtf8(Unwritable);
    ASSERT_FALSE(R.Err.empty());
    // The reason after the colon comes from below and is left open; only the beginning is
    // compared.
    EXPECT_EQ(R.Err.rfind("PdxDump: cannot open " + TextToUtf8(Unwritable) + " as a SQLite database: ", 0), 0u) << R.Err;
    EXPECT_EQ(R.Err.find('\n'), R.Err.size() - 1) << R.Err;
  }
  EXPECT_EQ(ReadFileBytes(Folder.Path() / "notes.txt"), std::string(4096, 'n'));
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "file" / "out.db"));
}

TEST(PdxDumpSqliteUsage, OptionsThatDoNotGoTogetherAreUsageErrors) {
  // In turn: no database named, no table named, two output formats (twice), --replace without
  // --sqlite (twice), and two tables for --json.
  for (const std::vector<Text>& Arguments :
       {std::vector<Text>{u"--sqlite"}, {u"--sqlite", u"out.db"}, {u"--json", u"--sqlite", u"out.db", u"t.db"},
        {u"--sql", u"--json", u"t.db"}, {u"--replace", u"t.db"}, {u"--sql", u"--replace", u"t.db"},
        {u"--json", u"a.db", u"b.db"}}) {
    const TRun R = Dump(Arguments);
    EXPECT_EQ(R.Code, 2) << R.Err;
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err.find('\n'), R.Err.size() - 1) << R.Err;
  }
}

namespace {

// The names in AFolder that start with APrefix.
std::vector<std::string> NamesStartingWith(const std::filesystem::path& AFolder, const std::string& APrefix) {
  std::vector<std::string> Names;
  // The prefix also catches what may lie beside a database, such as its .partial file or SQLite's
  // -journal, so a test that expects one name proves there are no leftovers.
  for (const auto& Entry : std::filesystem::directory_iterator(AFolder))
    if (Entry.path().filename().string().rfind(APrefix, 0) == 0) Names.push_back(Entry.path().filename().string());
  // A directory is listed in no fixed order, and callers compare with fixed lists.
  std::sort(Names.begin(), Names.end());
  return Names;
}

// A table of ACount records of 204 bytes: more than a MiB of them come in
// reads of their own.
std::string ManyBlocksTable(int32_t ACount) {
  // By size: 300 records are 61,200 bytes, 12,000 are 2,448,000 and 16,000 are 3,264,000, so the
  // last two take several reads and a fault can strike between them.
  std::vector<std::string> Records;
  for (int32_t I = 0; I < ACount; ++I) Records.push_back(EncodeLong(I) + EncodeAlpha("row " + std::to_string(I), 200));
  return BuildParadoxTable({{4, 4, "Id"}, {1, 200, "Name"}}, Records);
}

// Watches the move of a new database into place: whether something had the
// name then, and what the file moved held; optionally puts a file of that
// name there first, as another program might meanwhile.
class TWatchedMove final : public platform::TFileServicesWrapper {
 public:
  explicit TWatchedMove(bool ATakeTheName = false)
      : TFileServicesWrapper(platform::SystemFileServices()), FTakeTheName(ATakeTheName) {}

  // Looks first and forwards last, so the fields hold the state just before the real move, whose
  // result is passed on unchanged.
  bool MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo) override {
    ++Moves;
    From = AFrom;
    NameTaken = std::filesystem::exists(ToPath(ATo));
    // Opened under its old name while the run is still going: the tables must already be complete
    // in the file at this point.
    Tables = TDatabase(AFrom).JsonRows("SELECT name FROM sqlite_master ORDER BY name");
    // After NameTaken is set, so that field still tells what was there before this file came.
    if (FTakeTheName) WriteFileBytes(ToPath(ATo), "someone else's");
    return TFileServicesWrapper::MoveNewFileIntoPlace(AFrom, ATo);
  }

  int Moves = 0;
  Text From;
  // Starts as true so that a test expecting false also fails when the move never happens.
  bool NameTaken = true;
  std::vector<std::string> Tables;

 private:
  bool FTakeTheName;
};

}  // namespace

TEST_F(PdxDumpSqliteTest, ANewDatabaseGetsItsNameOnlyWhenItsTablesAreWritten) {
  WriteFileBytes(Folder.Path() / "u.db", ManyBlocksTable(300));
  {
    // Until the move, nothing has the name: a run killed before it leaves
    // no database there.
    TWatchedMove Watch;
    // Declared after Watch, so it ends before the object it refers to is destroyed.
    const platform::TScopedFileServices Scope(Watch);
    const TRun R = Dump({u"--sqlite", Output, Table, Folder / u"u.db"});
    ASSERT_EQ(R.Code, 0) << R.Err;
    // Two tables but one move: the name is given once at the end, not after each table.
    EXPECT_EQ(Watch.Moves, 1);
    EXPECT_EQ(Watch.From, Output + u".partial");
    EXPECT_FALSE(Watch.NameTaken);
    EXPECT_EQ(Watch.Tables, (std::vector<std::string>{"[\"t\"]", "[\"u\"]"}));
  }
  EXPECT_EQ(NamesStartingWith(Folder.Path(), "out.db"), std::vector<std::string>{"out.db"});
  EXPECT_EQ(TDatabase(Output).JsonRows("SELECT count(*) FROM u"), std::vector<std::string>{"[300]"});
  // Write-ahead mode would be recorded in the file and reported here; "delete" shows that the
  // settings used for writing a new file do not stick to it.
  EXPECT_EQ(TDatabase(Output).JsonRows("PRAGMA journal_mode"), std::vector<std::string>{"[\"delete\"]"});

  // A file that takes the name meanwhile is kept, and so are the tables.
  const Text Second = Folder / u"second.db";
  {
    TWatchedMove Watch(true);
    const platform::TScopedFileServices Scope(Watch);
    const TRun R = Dump({u"--sqlite", Second, Table});
    EXPECT_EQ(R.Code, 2);
    // The message must name the .partial file, since that is the only place where the user can
    // find the tables.
    EXPECT_EQ(R.Err, "PdxDump: cannot make " + TextToUtf8(Second) +
                         ": the file written could not be given that name (has a file of that name come meanwhile?); "
                         "the tables written are in " + TextToUtf8(Second) + ".partial\n");
  }
  EXPECT_EQ(ReadFileBytes(ToPath(Second)), "someone else's");
  EXPECT_EQ(TDatabase(Second + u".partial").JsonRows("SELECT count(*) FROM t"), std::vector<std::string>{"[2]"});

  // One left by a run that was killed stays as it is; the next name is taken.
  const Text Third = Folder / u"third.db";
  WriteFileBytes(ToPath(Third + u".partial"), "left by a killed run");
  TWatchedMove Watch;
  const platform::TScopedFileServices Scope(Watch);
  ASSERT_EQ(Dump({u"--sqlite", Third, Table}).Code, 0);
  // The .partial name was occupied, so the run counts on to -2 and neither reuses nor overwrites
  // the file found there.
  EXPECT_EQ(Watch.From, Third + u".partial-2");
  EXPECT_EQ(ReadFileBytes(ToPath(Third + u".partial")), "left by a killed run");
  EXPECT_EQ(NamesStartingWith(Folder.Path(), "third.db"), (std::vector<std::string>{"third.db", "third.db.partial"}));
  EXPECT_EQ(TDatabase(Third).JsonRows("SELECT count(*) FROM t"), std::vector<std::string>{"[2]"});
}

TEST_F(PdxDumpSqliteTest, ARunThatWritesNoTableLeavesNoDatabase) {
  const TRun R = Dump({u"--sqlite", Output, Folder / u"missing.db"});
  EXPECT_EQ(R.Code, 2);
  EXPECT_EQ(NamesStartingWith(Folder.Path(), "out.db"), std::vector<std::string>{});

  // Each read of two tables failing in turn: the database holds the tables
  // read whole, or is not there when there is none.
  WriteFileBytes(Folder.Path() / "a.db", ManyBlocksTable(12000));
  WriteFileBytes(Folder.Path() / "b.db", ManyBlocksTable(16000));
  int FailedWithinRecords = 0;
  // Round N lets the Nth file operation fail, and the loop ends with the first N that no operation
  // reaches. That last round must succeed in full, so every earlier operation has had its turn by
  // then.
  for (int N = 1;; ++N) {
    // Each round must start without a database, or it would test writing into an existing one.
    std::filesystem::remove(ToPath(Output));
    TFaultyFiles Files(N);
    TRun Run;
    {
      const platform::TScopedFileServices Scope(Files);
      Run = Dump({u"--sqlite", Output, Folder / u"a.db", Folder / u"b.db"});
    }
    if (!Files.Failed()) {
      EXPECT_EQ(Run.Code, 0) << Run.Err;
      EXPECT_EQ(TDatabase(Output).JsonRows("SELECT (SELECT count(*) FROM a), (SELECT count(*) FROM b)"),
                std::vector<std::string>{"[12000,16000]"});
      break;
    }
    EXPECT_NE(Run.Code, 0) << "operation " << N;
    FailedWithinRecords += Run.Err.find("failed while it was read") != std::string::npos ? 1 : 0;
    std::vector<std::string> Expected;
    // What should be in the database is worked out from the messages: a table that no message
    // names, as a file or in quotes, must be there whole. If only "a" is reported, the expected
    // list is b with its 16,000 rows.
    for (const auto& [Name, Count] : {std::pair{std::string("a"), 12000}, {"b", 16000}})
      if (Run.Err.find(Name + ".db ") == std::string::npos && Run.Err.find(Name + ".db:") == std::string::npos &&
          Run.Err.find("\"" + Name + "\"") == std::string::npos)
        Expected.push_back("[\"" + Name + "\"," + std::to_string(Count) + "]");
    if (Expected.empty()) {
      EXPECT_FALSE(std::filesystem::exists(ToPath(Output))) << "operation " << N;
    } else {
      std::vector<std::string> Found;
      TDatabase Database(Output);
      for (const std::string Name : {"a", "b"})
        if (Database.JsonRows("SELECT 1 FROM sqlite_master WHERE name = '" + Name + "'").size() == 1)
          Found.push_back(Database.JsonRows("SELECT '" + Name + "', count(*) FROM " + Name)[0]);
      EXPECT_EQ(Found, Expected) << "operation " << N << ": " << Run.Err;
    }
    // Only a removal that fails leaves the file that was being written.
    if (Files.Failed()->Kind != testing_support::TFileOperationKind::Delete) {
      EXPECT_EQ(NamesStartingWith(Folder.Path(), "out.db.partial"), std::vector<std::string>{}) << "operation " << N;
    }
  }
  // Guards the test itself: without faults in the middle of the records, the rounds would show
  // only failures at opening.
  EXPECT_GE(FailedWithinRecords, 2);
}

TEST_F(PdxDumpSqliteTest, AnExistingDatabaseIsUntouchedByATableThatFails) {
  ASSERT_EQ(Dump({u"--sqlite", Output, Table}).Code, 0);
  // The whole file as bytes, since a table rolled back must leave even unused pages and header
  // counters as they were.
  const std::string Before = ReadFileBytes(ToPath(Output));
  std::filesystem::create_directory(Folder.Path() / "again");
  WriteFileBytes(Folder.Path() / "again" / "t.db", ManyBlocksTable(16000));
  int FailedWithinRecords = 0;
  // Unlike in the test above, nothing is reset between rounds: each failed run must leave the
  // database as it found it, so every round starts from the same bytes.
  for (int N = 1;; ++N) {
    TFaultyFiles Files(N);
    TRun Run;
    {
      const platform::TScopedFileServices Scope(Files);
      Run = Dump({u"--sqlite", Output, u"--replace", Folder / u"again/t.db"});
    }
    if (!Files.Failed()) {
      EXPECT_EQ(Run.Code, 0) << Run.Err;
      EXPECT_EQ(TDatabase(Output).JsonRows("SELECT count(*) FROM t"), std::vector<std::string>{"[16000]"});
      break;
    }
    EXPECT_NE(Run.Code, 0) << "operation " << N;
    FailedWithinRecords += Run.Err.find("failed while it was read") != std::string::npos ? 1 : 0;
    // Not a byte changed, and the journal that rolled the table back is gone.
    EXPECT_TRUE(ReadFileBytes(ToPath(Output)) == Before) << "operation " << N;
    EXPECT_EQ(NamesStartingWith(Folder.Path(), "out.db"), std::vector<std::string>{"out.db"}) << "operation " << N;
  }
  EXPECT_GE(FailedWithinRecords, 2);
}

TEST_F(PdxDumpSqliteTest, RowsOfBigValuesGoInWithEveryByte) {
  // Memos of 300,000 bytes: a few rows' worth fills what is held before the
  // rows go in, so rows go in fewer than a full statement's at a time.
  std::vector<std::string> Memos, References, Records;
  for (int I = 0; I < 70; ++I) Memos.push_back(std::string(300000, static_cast<char>('a' + I % 26)) + std::to_string(I));
  // Fills References, which the records below need, so it has to run first.
  const std::string Blobs = BuildBlobFile(Memos, References);
  // The field of 15 bytes is a leader of 5 bytes of the memo followed by a reference of 10 bytes
  // into the blob file.
  for (int I = 0; I < 70; ++I)
    Records.push_back(EncodeLong(I) + EncodeBlobField(Memos[static_cast<size_t>(I)], References[static_cast<size_t>(I)], 5));
  WriteFileBytes(Folder.Path() / "big.db", BuildParadoxTable({{4, 4, "Id"}, {12, 15, "Memo"}}, Records));
  WriteFileBytes(Folder.Path() / "big.mb", Blobs);
  const TRun R = Dump({u"--sqlite", Output, Folder / u"big.db"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  TDatabase Database(Output);
  EXPECT_EQ(Database.JsonRows("SELECT * FROM big"), JsonRecords(Folder / u"big.db"));
  // 70 memos of 300,000 letters make 21,000,000; the numbers at their ends add 10 × 1 and 60 × 2
  // characters, 130 in all. A row lost or cut short would change the sum.
  EXPECT_EQ(Database.JsonRows("SELECT count(*), sum(length(Memo)) FROM big"), std::vector<std::string>{"[70,21000130]"});
}

namespace {

// SQLite's files, for as long as it lives, through the default file system
// of SQLite's own, but writes that would take a file past ALimit bytes fail as
// a full disk does.
class TFullDisk {
 public:
  // The default file system is looked up before this one takes its place, and everything but
  // opening is copied from it.
  explicit TFullDisk(sqlite3_int64 ALimit) : FReal(sqlite3_vfs_find(nullptr)) {
    Limit = ALimit;
    FVfs = *FReal;
    FVfs.zName = "full-disk";
    // SQLite allocates this many bytes for each file it opens, so it must cover this wrapper and
    // the real file's own structure behind it.
    FVfs.szOsFile = static_cast<int>(sizeof(TFile)) + FReal->szOsFile;
    FVfs.pAppData = FReal;
    FVfs.xOpen = Open;
    // The 1 makes it the default, so connections that name no file system go through it without
    // the dump knowing.
    EXPECT_EQ(sqlite3_vfs_register(&FVfs, 1), SQLITE_OK);
  }
  ~TFullDisk() {
    // The real one becomes the default again before this one is withdrawn. Databases opened
    // meanwhile must be closed by now, since their files use FVfs, which ends with this object.
    sqlite3_vfs_register(FReal, 1);
    sqlite3_vfs_unregister(&FVfs);
  }
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;

  // Writes refused so far.
  static inline int Refused = 0;

 private:
  struct TFile {
    // Must stay the first member: SQLite hands out pointers to it, and Real casts them back to the
    // whole structure.
    sqlite3_file Base;
    sqlite3_file* Real;  // just after this, in the room SQLite gave
  };
  static sqlite3_file* Real(sqlite3_file* AFile) { return reinterpret_cast<TFile*>(AFile)->Real; }

  static int Open(sqlite3_vfs* AVfs, const char* AName, sqlite3_file* AFile, int AFlags, int* AOutFlags) {
    auto* File = reinterpret_cast<TFile*>(AFile);
    File->Real = reinterpret_cast<sqlite3_file*>(File + 1);
    // SQLite closes a file whose pMethods is set even when opening it failed. So it starts null
    // and is set only if the real file has methods, which then get their close.
    File->Base.pMethods = nullptr;
    const int Code = static_cast<sqlite3_vfs*>(AVfs->pAppData)->xOpen(static_cast<sqlite3_vfs*>(AVfs->pAppData), AName,
                                                                      File->Real, AFlags, AOutFlags);
    if (File->Real->pMethods != nullptr) File->Base.pMethods = &Methods;
    return Code;
  }

  // Static, as the functions below capture nothing and are handed only the file; hence one
  // TFullDisk at a time.
  static inline sqlite3_int64 Limit = 0;
  static constexpr sqlite3_io_methods Methods = {
      1,  // no shared memory, no memory mapping
      [](sqlite3_file* F) {
        const int Code = Real(F)->pMethods->xClose(Real(F));
        F->pMethods = nullptr;
        return Code;
      },
      [](sqlite3_file* F, void* A, int N, sqlite3_int64 At) { return Real(F)->pMethods->xRead(Real(F), A, N, At); },
      [](sqlite3_file* F, const void* A, int N, sqlite3_int64 At) {
        // Counted for each file by where the write ends. With a limit of 524,288, a write of 4,096
        // bytes at 520,192 just fits, and the next one at 524,288 is refused.
        if (At + N > Limit) {
          ++Refused;
          return SQLITE_FULL;
        }
        return Real(F)->pMethods->xWrite(Real(F), A, N, At);
      },
      [](sqlite3_file* F, sqlite3_int64 N) { return Real(F)->pMethods->xTruncate(Real(F), N); },
      [](sqlite3_file* F, int A) { return Real(F)->pMethods->xSync(Real(F), A); },
      [](sqlite3_file* F, sqlite3_int64* N) { return Real(F)->pMethods->xFileSize(Real(F), N); },
      [](sqlite3_file* F, int A) { return Real(F)->pMethods->xLock(Real(F), A); },
      [](sqlite3_file* F, int A) { return Real(F)->pMethods->xUnlock(Real(F), A); },
      [](sqlite3_file* F, int* A) { return Real(F)->pMethods->xCheckReservedLock(Real(F), A); },
      [](sqlite3_file* F, int Op, void* A) { return Real(F)->pMethods->xFileControl(Real(F), Op, A); },
      [](sqlite3_file* F) { return Real(F)->pMethods->xSectorSize(Real(F)); },
      [](sqlite3_file* F) { return Real(F)->pMethods->xDeviceCharacteristics(Real(F)); },
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
  };

  sqlite3_vfs* FReal;
  sqlite3_vfs FVfs;
};

}  // namespace

TEST_F(PdxDumpSqliteTest, ADiskThatFillsWhileRowsGoInStopsTheTableAndLeavesNoDatabase) {
  // 40,000 rows of 200 bytes of text: more pages than a new database's
  // cache holds, written as it fills, long before the table is read to its end.
  std::vector<std::string> Records;
  // At most 190 + 5 characters, within the field's 200. The records come to 8,160,000 bytes, far
  // more than the 524,288 allowed.
  for (int32_t I = 0; I < 40000; ++I) Records.push_back(EncodeLong(I) + EncodeAlpha(std::string(190, 'x') + std::to_string(I), 200));
  WriteFileBytes(Folder.Path() / "a.db", BuildParadoxTable({{4, 4, "Id"}, {1, 200, "Name"}}, Records));
  TRun Run;
  {
    const TFullDisk Disk(512 * 1024);
    // The count is shared by all instances and not reset by the constructor.
    TFullDisk::Refused = 0;
    Run = Dump({u"--sqlite", Output, Folder / u"a.db"});
    EXPECT_GE(TFullDisk::Refused, 1);
  }
  EXPECT_EQ(Run.Code, 1);
  EXPECT_EQ(Run.Err, "PdxDump: table \"a\" not written: database or disk is full\n");
  EXPECT_EQ(NamesStartingWith(Folder.Path(), "out.db"), std::vector<std::string>{});

  // The same into a database that holds a table: that one is kept, unchanged.
  ASSERT_EQ(Dump({u"--sqlite", Output, Table}).Code, 0);
  const std::string Before = ReadFileBytes(ToPath(Output));
  {
    // Room for 512 KiB beyond the present size, so the file can grow before the disk is full and
    // there is something to undo.
    const TFullDisk Disk(static_cast<sqlite3_int64>(Before.size()) + 512 * 1024);
    Run = Dump({u"--sqlite", Output, Folder / u"a.db"});
  }
  EXPECT_EQ(Run.Code, 1);
  EXPECT_EQ(Run.Err, "PdxDump: table \"a\" not written: database or disk is full\n");
  EXPECT_TRUE(ReadFileBytes(ToPath(Output)) == Before);
  EXPECT_EQ(NamesStartingWith(Folder.Path(), "out.db"), std::vector<std::string>{"out.db"});
}

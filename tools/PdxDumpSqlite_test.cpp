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
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"
#include "tools/PdxDumpRun.h"
#include "tools/PdxDumpTestTable.h"
#include "tools/PdxDumpValues.h"

using namespace testing_support;

namespace {

class TDatabase {
 public:
  explicit TDatabase(const Text& APath) {
    EXPECT_EQ(sqlite3_open_v2(TextToUtf8(APath).c_str(), &FDatabase, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  ~TDatabase() { sqlite3_close(FDatabase); }

  // Each row of ASelect as a JSON array, the way the JSON dump writes the
  // record: the columns named in AExactDecimals (BCD) unquoted, BOOLEAN
  // columns as true or false, blobs in hexadecimal.
  std::vector<std::string> JsonRows(const std::string& ASelect, const std::vector<int>& AExactDecimals = {}) {
    sqlite3_stmt* Statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(FDatabase, ASelect.c_str(), -1, &Statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(FDatabase);
    std::vector<std::string> Rows;
    while (Statement != nullptr && sqlite3_step(Statement) == SQLITE_ROW) {
      std::string Row = "[";
      for (int I = 0; I < sqlite3_column_count(Statement); ++I) {
        if (I > 0) Row += ',';
        const char* Declared = sqlite3_column_decltype(Statement, I);
        const auto* Bytes = static_cast<const uint8_t*>(sqlite3_column_blob(Statement, I));
        const auto Size = static_cast<size_t>(sqlite3_column_bytes(Statement, I));
        const std::string AsText(reinterpret_cast<const char*>(Bytes), Bytes != nullptr ? Size : 0);
        switch (sqlite3_column_type(Statement, I)) {
          case SQLITE_NULL: Row += "null"; break;
          case SQLITE_INTEGER:
            if (Declared != nullptr && std::string(Declared) == "BOOLEAN") Row += sqlite3_column_int64(Statement, I) != 0 ? "true" : "false";
            else Row += std::to_string(sqlite3_column_int64(Statement, I));
            break;
          case SQLITE_FLOAT: Row += NumberText(sqlite3_column_double(Statement, I)); break;
          case SQLITE_TEXT:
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

  std::string Schema() {
    std::string Result;
    for (const std::string& Row : JsonRows("SELECT type, name, sql FROM sqlite_master ORDER BY name")) Result += Row + "\n";
    return Result;
  }

 private:
  sqlite3* FDatabase = nullptr;
};

// The JSON dump's record lines.
std::vector<std::string> JsonRecords(const Text& ATable) {
  std::istringstream Lines(Dump({u"--json", ATable}).Out);
  std::vector<std::string> Records;
  std::string Line;
  std::getline(Lines, Line);  // the header
  while (std::getline(Lines, Line)) Records.push_back(Line);
  return Records;
}

std::vector<int> BcdColumns(const Text& ATable) {
  TPdxFile Table(ATable);
  std::vector<int> Columns;
  for (int32_t I = 0; I < Table.FieldCount(); ++I)
    if (Table.FieldInfos(I)->TypeVal() == ftBCD) Columns.push_back(I);
  return Columns;
}

}  // namespace

class PdxDumpSqliteTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteEveryTypeTable(Folder.Path()); }

  TTempFolder Folder;
  const Text Table = Folder / u"t.db";
  const Text Output = Folder / u"out.db";
};

TEST_F(PdxDumpSqliteTest, EveryFieldTypeReadsBackAsTheJsonDumpHasIt) {
  const TRun R = Dump({u"--sqlite", Output, Table});
  ASSERT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "");
  TDatabase Database(Output);
  EXPECT_EQ(Database.JsonRows("SELECT * FROM t", BcdColumns(Table)), JsonRecords(Table));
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
  const std::string Hostile = "x'); DROP TABLE t; --";
  WriteFileBytes(Folder.Path() / "it's;--.db",
                 BuildParadoxTable({{1, 24, "a\"b;--"}, {4, 4, "it's"}},
                                   {EncodeAlpha(Hostile, 24) + EncodeLong(1), EncodeAlpha("\"; --", 24) + EncodeLong(-2)}));
  ASSERT_EQ(Dump({u"--sqlite", Output, Table}).Code, 0);
  const TRun R = Dump({u"--sqlite", Output, Folder / u"it's;--.db"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  TDatabase Database(Output);
  EXPECT_EQ(Database.JsonRows("SELECT name FROM sqlite_master ORDER BY name"),
            (std::vector<std::string>{"[\"it's;--\"]", "[\"t\"]"}));
  EXPECT_EQ(Database.JsonRows("SELECT \"a\"\"b;--\", \"it's\" FROM \"it's;--\""),
            (std::vector<std::string>{"[\"x'); DROP TABLE t; --\",1]", "[\"\\\"; --\",-2]"}));
  EXPECT_EQ(Database.JsonRows("SELECT count(*) FROM t"), std::vector<std::string>{"[2]"});
}

TEST_F(PdxDumpSqliteTest, ATableOfTheSameNameIsRefusedUnlessReplaced) {
  ASSERT_EQ(Dump({u"--sqlite", Output, Table}).Code, 0);
  std::filesystem::create_directory(Folder.Path() / "other");
  WriteFileBytes(Folder.Path() / "other" / "T.DB", BuildParadoxTable({{4, 4, "Id"}}, {EncodeLong(7)}));
  const Text Other = Folder / u"other/T.DB";

  TRun R = Dump({u"--sqlite", Output, Other});
  EXPECT_EQ(R.Code, 1);
  EXPECT_EQ(R.Err, "PdxDump: table \"T\" not written: the database already has a table of that name (--replace replaces it)\n");
  EXPECT_EQ(TDatabase(Output).JsonRows("SELECT count(*) FROM t"), std::vector<std::string>{"[2]"});

  R = Dump({u"--sqlite", Output, u"--replace", Other});
  EXPECT_EQ(R.Code, 0) << R.Err;
  TDatabase Database(Output);
  EXPECT_EQ(Database.JsonRows("SELECT name FROM sqlite_master"), std::vector<std::string>{"[\"T\"]"});
  EXPECT_EQ(Database.JsonRows("SELECT * FROM t"), std::vector<std::string>{"[7]"});
}

TEST_F(PdxDumpSqliteTest, AnUnreadableValueIsNullAndEveryRowGoesIn) {
  ASSERT_EQ(Dump({u"--sqlite", Output, Table}).Code, 0);
  // Record 300 of 400 holds a BCD that is no decimal number.
  std::vector<std::string> Records;
  for (int I = 0; I < 400; ++I)
    Records.push_back(EncodeLong(I) + (I == 299 ? std::string(1, '\xC2') + std::string(16, '\xAB')
                                                : std::string("\xC2", 1) + std::string(16, '\0')));
  const std::string Bad = BuildParadoxTable({{4, 4, "Id"}, {23, 2, "Amount"}}, Records);
  WriteFileBytes(Folder.Path() / "t2.db", Bad);
  std::filesystem::create_directory(Folder.Path() / "again");
  WriteFileBytes(Folder.Path() / "again" / "t.db", Bad);

  // A new table, and one replacing the table there: both written, the value NULL.
  for (const auto& [Failing, Name] : {std::pair{Folder / u"t2.db", std::string("t2")}, {Folder / u"again/t.db", "t"}}) {
    const TRun R = Dump({u"--sqlite", Output, u"--replace", Failing});
    EXPECT_EQ(R.Code, 1);
    EXPECT_EQ(R.Err.find("PdxDump: record 300, field Amount: not a BCD number"), 0u) << R.Err;
    EXPECT_EQ(R.Err.find('\n'), R.Err.size() - 1) << R.Err;
    TDatabase Database(Output);
    EXPECT_EQ(Database.JsonRows("SELECT count(*), count(Amount) FROM " + Name), std::vector<std::string>{"[400,399]"});
    EXPECT_EQ(Database.JsonRows("SELECT Id FROM " + Name + " WHERE Amount IS NULL"), std::vector<std::string>{"[299]"});
  }
  // Tables before and after one that cannot be read are written.
  WriteFileBytes(Folder.Path() / "ok.db", BuildParadoxTable({{4, 4, "Id"}}, {EncodeLong(1)}));
  WriteFileBytes(Folder.Path() / "ok2.db", BuildParadoxTable({{4, 4, "Id"}}, {EncodeLong(2)}));
  const TRun R = Dump({u"--sqlite", Output, Folder / u"ok.db", Folder / u"missing.db", Folder / u"ok2.db"});
  EXPECT_EQ(R.Code, 2);
  EXPECT_EQ(TDatabase(Output).JsonRows("SELECT name FROM sqlite_master ORDER BY name"),
            (std::vector<std::string>{"[\"ok\"]", "[\"ok2\"]", "[\"t\"]", "[\"t2\"]"}));
}

TEST_F(PdxDumpSqliteTest, AnOutputThatCannotBeWrittenIsToldAndLeftAlone) {
  // Paths no one may write, root included: inside a file; a file that is no database.
  WriteFileBytes(Folder.Path() / "file", "not a folder");
  WriteFileBytes(Folder.Path() / "notes.txt", std::string(4096, 'n'));
  for (const Text& Unwritable : {Folder / u"file/out.db", Folder / u"notes.txt", Folder.Path().u16string()}) {
    const TRun R = Dump({u"--sqlite", Unwritable, Table});
    EXPECT_EQ(R.Code, 2) << TextToUtf8(Unwritable);
    ASSERT_FALSE(R.Err.empty());
    EXPECT_EQ(R.Err.rfind("PdxDump: cannot open " + TextToUtf8(Unwritable) + " as a SQLite database: ", 0), 0u) << R.Err;
    EXPECT_EQ(R.Err.find('\n'), R.Err.size() - 1) << R.Err;
  }
  EXPECT_EQ(ReadFileBytes(Folder.Path() / "notes.txt"), std::string(4096, 'n'));
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "file" / "out.db"));
}

TEST(PdxDumpSqliteUsage, OptionsThatDoNotGoTogetherAreUsageErrors) {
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

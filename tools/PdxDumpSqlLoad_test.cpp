// PdxDump --sql loaded by the databases' own clients: the sqlite3 shell, and
// psql into a PostgreSQL server the test starts in a folder of its own;
// every value read back is compared with the JSON dump's.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/Json.h"
#include "paradox/PdxFieldTypes.h"
#include "paradox/PdxFile.h"
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"
#include "tools/PdxDumpTestTable.h"
#include "tools/PdxDumpValues.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& AText) {
  std::string Result = "'";
  for (const char C : AText) Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Result + "'";
}

// A shell command's exit code; no standard input, as in CI.
int RunShell(const std::string& ACommand) {
  const int Status = std::system(("(" + ACommand + ") </dev/null").c_str());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128;
}

std::string FileText(const fs::path& APath) { return ReadFileBytes(APath); }

std::vector<uint8_t> FieldTypes(const Text& ATable) {
  TPdxFile Table(ATable);
  std::vector<uint8_t> Types;
  for (int32_t I = 0; I < Table.FieldCount(); ++I) Types.push_back(Table.FieldInfos(I)->TypeVal());
  return Types;
}

std::string JsonText(const std::string& AUtf8) { return TextToUtf8(JsonString(Utf8ToText(AUtf8))); }

// A value as the JSON dump writes a value of a field of type AType, from the
// text a database gives for it.
std::string AsJson(uint8_t AType, const std::string& AText) {
  switch (AType) {
    case ftShort:
    case ftLong:
    case ftAutoInc:
    case ftBCD: return AText;
    case ftNumber:
    case ftCurrency: return NumberText(std::strtod(AText.c_str(), nullptr));
    case ftLogical: return AText == "t" || AText == "true" || AText == "1" ? "true" : "false";
    case ftAlpha:
    case ftMemoBlob:
    case ftDate:
    case ftTime: return JsonText(AText);
    case ftTimestamp: {
      std::string Iso = AText;
      std::replace(Iso.begin(), Iso.end(), ' ', 'T');
      return JsonText(Iso);
    }
  }
  return JsonText(AText.starts_with("\\x") ? AText.substr(2) : AText);  // bytea's text form
}

// The rows of table ATable of the SQLite database at APath, as JSON arrays.
std::vector<std::string> SqliteRows(const fs::path& APath, const std::string& ATable, const std::vector<uint8_t>& ATypes) {
  sqlite3* Database = nullptr;
  EXPECT_EQ(sqlite3_open_v2(APath.c_str(), &Database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* Statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(Database, ("SELECT * FROM \"" + ATable + "\"").c_str(), -1, &Statement, nullptr), SQLITE_OK)
      << sqlite3_errmsg(Database);
  std::vector<std::string> Rows;
  while (Statement != nullptr && sqlite3_step(Statement) == SQLITE_ROW) {
    std::string Row = "[";
    for (int I = 0; I < sqlite3_column_count(Statement); ++I) {
      if (I > 0) Row += ',';
      const uint8_t Type = ATypes[static_cast<size_t>(I)];
      const auto* Bytes = static_cast<const uint8_t*>(sqlite3_column_blob(Statement, I));
      const std::string AsText(reinterpret_cast<const char*>(Bytes), Bytes != nullptr ? static_cast<size_t>(sqlite3_column_bytes(Statement, I)) : 0);
      switch (sqlite3_column_type(Statement, I)) {
        case SQLITE_NULL: Row += "null"; break;
        case SQLITE_FLOAT: Row += NumberText(sqlite3_column_double(Statement, I)); break;
        // Texts must stay texts (a BCD that came back as a number has been rounded).
        case SQLITE_TEXT: Row += Type == ftBCD ? AsText : AsJson(Type, AsText); break;
        case SQLITE_BLOB: Row += "\"" + HexText(Bytes, AsText.size()) + "\""; break;
        default: Row += AsJson(Type, std::to_string(sqlite3_column_int64(Statement, I)));
      }
    }
    Rows.push_back(Row + "]");
  }
  sqlite3_finalize(Statement);
  sqlite3_close(Database);
  return Rows;
}

// Encodes a BCD value given as its digits without the point, right-aligned
// in 32 digits.
std::string EncodeBcd(const std::string& ADigits, bool ANegative, uint8_t ADecimals) {
  const std::string Digits = std::string(32 - ADigits.size(), '0') + ADigits;
  std::string Result(1, static_cast<char>((ANegative ? 0x00 : 0x80) | 0x40 | ADecimals));
  for (size_t I = 0; I < 32; I += 2) {
    int High = Digits[I] - '0', Low = Digits[I + 1] - '0';
    if (ANegative) High = 15 - High, Low = 15 - Low;
    Result += static_cast<char>(High << 4 | Low);
  }
  return Result;
}

// Texts with line ends and other control characters, quotes and
// backslashes; decimals of 19 digits; doubles that need all 17 digits.
void WriteTextsTable(const fs::path& AFolder) {
  const std::string Memo = "a memo\r\nover two lines\r\n, with a tab\tand a quote '";
  std::vector<std::string> References;
  WriteFileBytes(AFolder / "texts.mb", BuildBlobFile({Memo}, References));
  std::string NoMemo(11, '\0');
  const std::vector<std::string> Records = {
      EncodeAlpha("line one\r\nline two", 40) + EncodeBcd("1234567890123456789", false, 2) + EncodeNumber(0.1) +
          EncodeBlobField(Memo, References[0], 1),
      EncodeAlpha("\ttab 'q' \\ back\\x41\x01\x1f\x7f", 40) + EncodeBcd("1234567890123456789", true, 2) +
          EncodeNumber(1e300) + NoMemo,
      EncodeAlpha("it's \"q\" -- ; /* */", 40) + EncodeBcd("1230", false, 2) + EncodeNumber(123456789.12345679) + NoMemo,
      EncodeAlpha("\r\n", 40) + EncodeBcd("", false, 2) + EncodeNumber(-2.2250738585072014e-308) + NoMemo,
      EncodeAlpha(".quit", 40) + EncodeBcd("5", true, 2) + EncodeNumber(0.30000000000000004) + NoMemo,
  };
  WriteFileBytes(AFolder / "texts.db",
                 BuildParadoxTable({{1, 40, "Text"}, {23, 2, "Amount"}, {6, 8, "Number"}, {12, 11, "Memo"}}, Records));
}

std::string WriteSql(const fs::path& AFolder, const std::string& ADialect, const std::vector<std::string>& ATables,
                     TRun& ARun) {
  std::vector<Text> Arguments{Utf8ToText(ADialect)};
  for (const std::string& Table : ATables) Arguments.push_back(ToText(AFolder / Table));
  ARun = Dump(Arguments);
  const fs::path Path = AFolder / (ADialect.substr(6) + ".sql");
  WriteFileBytes(Path, ARun.Out);
  return Path.string();
}

class PdxDumpSqlLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteEveryTypeTable(Folder.Path());
    WriteTextsTable(Folder.Path());
  }

  TTempFolder Folder;
};

}  // namespace

TEST_F(PdxDumpSqlLoadTest, TheSqlite3ShellLoadsEveryValueExactly) {
  ASSERT_EQ(RunShell("command -v sqlite3 >/dev/null"), 0) << "the sqlite3 shell is not installed (scripts/install-deps.sh "
                                                         "native installs it)";
  TRun R;
  const std::string Sql = WriteSql(Folder.Path(), "--sql=sqlite", {"t.db", "texts.db"}, R);
  ASSERT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  // Each table in one transaction, one line a statement (none split by a line end).
  EXPECT_EQ(std::count(R.Out.begin(), R.Out.end(), '\n'), (3 + 2) + (3 + 5)) << R.Out.substr(0, 300);
  EXPECT_EQ(R.Out.rfind("BEGIN;\nCREATE TABLE \"t\"", 0), 0u);
  EXPECT_NE(R.Out.find("COMMIT;\nBEGIN;\nCREATE TABLE \"texts\""), std::string::npos);
  // Plain --sql is the same SQL.
  EXPECT_EQ(Dump({u"--sql", Folder / u"t.db", Folder / u"texts.db"}).Out, R.Out);
  const fs::path Database = Folder.Path() / "loaded.sqlite";
  ASSERT_EQ(RunShell("sqlite3 -bail " + Quote(Database.string()) + " <" + Quote(Sql) + " >" +
                Quote((Folder.Path() / "shell.log").string()) + " 2>&1"),
            0)
      << FileText(Folder.Path() / "shell.log");
  EXPECT_EQ(FileText(Folder.Path() / "shell.log"), "");
  for (const std::string Table : {"t", "texts"}) {
    const Text Path = Folder / Utf8ToText(Table + ".db");
    EXPECT_EQ(SqliteRows(Database, Table, FieldTypes(Path)), JsonRecords(Path)) << Table;
  }
  // The decimal that floating point would round, as it is; the CR of every CR LF.
  EXPECT_NE(JsonRecords(Folder / u"texts.db")[0].find("12345678901234567.89,"), std::string::npos);
  EXPECT_NE(JsonRecords(Folder / u"texts.db")[0].find("line one\\r\\nline two"), std::string::npos);
}

namespace {

// A PostgreSQL server of the test's own: a cluster in a new folder, reached
// on a Unix socket there only; stopped and removed when the object goes,
// whatever happened meanwhile. As root, run as nobody (initdb refuses root).
class TPostgresServer {
 public:
  TPostgresServer() {
    for (const fs::path Version : {"/usr/lib/postgresql"}) {
      std::error_code Error;
      for (const fs::directory_entry& Entry : fs::directory_iterator(Version, Error))
        if (fs::exists(Entry.path() / "bin" / "initdb") && Entry.path() / "bin" > FBin) FBin = Entry.path() / "bin";
    }
    if (FBin.empty()) {
      FProblem = "PostgreSQL is not installed (scripts/install-deps.sh native installs it)";
      return;
    }
    char Template[] = "/tmp/pdxdump-postgres-XXXXXX";
    if (mkdtemp(Template) == nullptr) {
      FProblem = "no folder for the cluster";
      return;
    }
    FFolder = Template;
    if (geteuid() == 0) {
      const passwd* Nobody = getpwnam("nobody");
      if (Nobody == nullptr || chown(Template, Nobody->pw_uid, Nobody->pw_gid) != 0) {
        FProblem = "cannot hand the cluster's folder to nobody";
        return;
      }
      FAs = "runuser -u nobody -- ";
    }
    const std::string Log = Quote((FFolder / "initdb.log").string());
    if (RunShell(FAs + Quote((FBin / "initdb").string()) + " -D " + Quote((FFolder / "data").string()) +
            " -A trust -E UTF8 --locale=C -U pdxdump >" + Log + " 2>&1") != 0) {
      FProblem = "initdb failed: " + FileText(FFolder / "initdb.log");
      return;
    }
    // -w waits until the server takes connections.
    if (RunShell(FAs + Quote((FBin / "pg_ctl").string()) + " -D " + Quote((FFolder / "data").string()) + " -l " +
            Quote((FFolder / "server.log").string()) + " -o " + Quote("-k " + FFolder.string() + " -c listen_addresses=''") +
            " -w -t 180 start >/dev/null 2>&1") != 0) {
      FProblem = "the server did not start: " + FileText(FFolder / "server.log");
      return;
    }
    FStarted = true;
  }

  ~TPostgresServer() {
    if (FStarted)
      RunShell(FAs + Quote((FBin / "pg_ctl").string()) + " -D " + Quote((FFolder / "data").string()) +
          " -m immediate -w stop >/dev/null 2>&1");
    std::error_code Error;
    if (!FFolder.empty()) fs::remove_all(FFolder, Error);
  }
  TPostgresServer(const TPostgresServer&) = delete;
  TPostgresServer& operator=(const TPostgresServer&) = delete;

  // Empty when the server runs.
  const std::string& Problem() const { return FProblem; }

  // psql with ARguments, stopping at the first error; its exit code, its output in AOutput.
  int Psql(const std::string& AArguments, std::string& AOutput) {
    const fs::path Output = FFolder / "psql.out";
    const int Code = RunShell(Quote((FBin / "psql").string()) + " -X -q -v ON_ERROR_STOP=1 -h " + Quote(FFolder.string()) +
                         " -U pdxdump -d postgres " + AArguments + " >" + Quote(Output.string()) + " 2>&1");
    AOutput = FileText(Output);
    return Code;
  }

  // The rows of a table as JSON arrays, each value through its text form.
  std::vector<std::string> Rows(const std::string& ATable, const std::vector<uint8_t>& ATypes) {
    std::string Columns;
    for (size_t I = 1; I <= ATypes.size(); ++I)
      Columns += (I > 1 ? ", " : "") + std::string("coalesce(encode(convert_to(c") + std::to_string(I) +
                 "::text, 'UTF8'), 'hex'), 'N')";
    std::string Names;
    for (size_t I = 1; I <= ATypes.size(); ++I) Names += (I > 1 ? ", c" : "c") + std::to_string(I);
    std::string Output;
    const std::string Select = "SELECT concat_ws('|', " + Columns + ") FROM \"" + ATable + "\" AS t(" + Names +
                               ") ORDER BY ctid";
    EXPECT_EQ(Psql("-A -t -c " + Quote(Select), Output), 0) << Output;
    std::vector<std::string> Rows;
    std::istringstream Lines(Output);
    for (std::string Line; std::getline(Lines, Line);) {
      std::string Row = "[";
      std::istringstream Cells(Line);
      size_t Column = 0;
      for (std::string Cell; std::getline(Cells, Cell, '|'); ++Column) {
        if (Column > 0) Row += ',';
        if (Cell == "N") {
          Row += "null";
          continue;
        }
        std::string Value;
        for (size_t I = 0; I + 1 < Cell.size(); I += 2) Value += static_cast<char>(std::stoi(Cell.substr(I, 2), nullptr, 16));
        Row += AsJson(ATypes[Column], Value);
      }
      Rows.push_back(Row + "]");
    }
    return Rows;
  }

 private:
  fs::path FBin, FFolder;
  std::string FAs, FProblem;
  bool FStarted = false;
};

}  // namespace

TEST_F(PdxDumpSqlLoadTest, PsqlLoadsEveryValueExactlyIntoPostgresql) {
  // The tables' folder is the test's own; nobody reads the SQL through psql's standard input.
  TPostgresServer Server;
  ASSERT_EQ(Server.Problem(), "");
  TRun R;
  const std::string Sql = WriteSql(Folder.Path(), "--sql=postgresql", {"t.db", "texts.db"}, R);
  // The dates before year 1 of the every-type table cannot go into a DATE column.
  EXPECT_EQ(R.Code, 1);
  EXPECT_EQ(R.Err,
            "PdxDump: record 2, field D: day:0 is outside the years 1 to 9999 (or the day); written as NULL\n"
            "PdxDump: record 2, field TS: ms:0 is outside the years 1 to 9999 (or the day); written as NULL\n");
  std::string Output;
  ASSERT_EQ(Server.Psql("-f - <" + Quote(Sql), Output), 0) << Output;
  EXPECT_EQ(Output, "");
  for (const std::string Table : {"t", "texts"}) {
    const Text Path = Folder / Utf8ToText(Table + ".db");
    std::vector<std::string> Expected = JsonRecords(Path);
    for (std::string& Record : Expected)
      for (const std::string Outside : {"\"day:0\"", "\"ms:0\""})
        if (const size_t At = Record.find(Outside); At != std::string::npos) Record.replace(At, Outside.size(), "null");
    EXPECT_EQ(Server.Rows(Table, FieldTypes(Path)), Expected) << Table;
  }
  // Typed columns: the decimal as NUMERIC, the date as DATE.
  ASSERT_EQ(Server.Psql("-A -t -c " + Quote("SELECT pg_typeof(\"Amount\"), \"Amount\" * 100 FROM texts LIMIT 1"), Output),
            0);
  EXPECT_EQ(Output, "numeric|1234567890123456789.00\n");
  ASSERT_EQ(Server.Psql("-A -t -c " + Quote("SELECT pg_typeof(\"D\"), \"D\" + 1 FROM t LIMIT 1"), Output), 0);
  EXPECT_EQ(Output, "date|2000-01-02\n");
}

// The SQL fuzz target's check: its comparison of two databases, and its kept
// inputs, seeds and reproducers, read again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "fuzz/KeptInputs.h"
#include "fuzz/SqlCheck.h"

namespace {

// An in-memory database made by ASql.
struct TScriptDatabase {
  explicit TScriptDatabase(const std::string& ASql) {
    // Each open of ":memory:" gives a private database, so both scripts of one comparison can
    // create a table "t" without meeting.
    sqlite3_open(":memory:", &Database);
    // An empty script also gives SQLITE_OK, which the "no table" case relies on. A failing script
    // is told here, but the test goes on to compare.
    EXPECT_EQ(sqlite3_exec(Database, ASql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Database);
  }
  // SQLite refuses to close a connection that still has unfinalized statements, so whatever reads
  // Database must finalize its own first.
  ~TScriptDatabase() { sqlite3_close(Database); }
  sqlite3* Database = nullptr;
};

struct TComparison {
  const char* Name;
  // SQL scripts, not results. Expected builds the first database and Actual the second, which
  // settles the side named in "only in the first database".
  std::string Expected, Actual;
  // A part of the difference told; empty: none.
  std::string Told;
};

// Column v has no affinity, so every value keeps the storage class it came with.
const std::string Table = "CREATE TABLE \"t\" (\"k\" INTEGER, \"v\" BLOB);";

}  // namespace

TEST(SqlCheck, DatabaseDifferenceFindsEveryKindOfDifference) {
  // Both sides start from the same Table, so only the values can differ. "k" is no primary key, so
  // rows are read in the order inserted: "(2, 2), (1, 1)" begins with k = 2.
  const auto Rows = [](const std::string& AValues) { return Table + "INSERT INTO \"t\" VALUES " + AValues + ";"; };
  // The last text of a case is only a fragment to be found: "against REAL" leaves the digits after
  // it open. The cases that change a table's definition expect the difference in sqlite_master,
  // before any row of "t" is read.
  const TComparison Cases[] = {
      {"alike", Rows("(1, 'a' || char(13,10) || 'b'), (2, X'00ff'), (3, 0.5), (4, NULL)"),
       Rows("(1, 'a' || char(13,10) || 'b'), (2, X'00ff'), (3, 0.5), (4, NULL)"), ""},
      {"a text's line end", Rows("(1, 'a' || char(13,10) || 'b')"), Rows("(1, 'a' || char(10) || 'b')"),
       "row 1, column \"v\": TEXT 'a\r\nb' (bytes 610d0a62), against TEXT 'a\nb' (bytes 610a62)"},
      {"a decimal as a number", Rows("(1, '12345678901234567890.12')"), Rows("(1, 12345678901234567890.12)"),
       "TEXT '12345678901234567890.12' (bytes 31323334353637383930313233343536373839302e3132), against REAL"},
      {"an integer as a text", Rows("(1, 7)"), Rows("(1, '7')"), "INTEGER 7, against TEXT '7'"},
      {"a double's last bit", Rows("(1, 0.1)"), Rows("(1, 0.10000000000000002)"),
       "REAL 0.10000000000000001 (bytes 9a9999999999b93f), against REAL 0.10000000000000002 (bytes 9b9999999999b93f)"},
      {"a blob's length", Rows("(1, X'00')"), Rows("(1, X'0000')"), "BLOB X'00', against BLOB X'0000'"},
      {"a text against a blob of its bytes", Rows("(1, 'A')"), Rows("(1, X'41')"), "TEXT 'A' (bytes 41), against BLOB X'41'"},
      {"a value against NULL", Rows("(1, '')"), Rows("(1, NULL)"), "TEXT '' (bytes ), against NULL"},
      {"the integers", Rows("(1, 2)"), Rows("(1, 3)"), "INTEGER 2, against INTEGER 3"},
      {"the order of rows", Rows("(1, 1), (2, 2)"), Rows("(2, 2), (1, 1)"), "row 1, column \"k\": INTEGER 1, against INTEGER 2"},
      {"a row more", Rows("(1, 1)"), Rows("(1, 1), (2, 2)"), "SELECT * FROM \"t\", row 2: only in the second database"},
      {"a row fewer", Rows("(1, 1), (2, 2)"), Rows("(1, 1)"), "row 2: only in the first database"},
      {"a column's name", Table, "CREATE TABLE \"t\" (\"k\" INTEGER, \"w\" BLOB);", "FROM sqlite_master ORDER BY type, name, row 1, column \"sql\""},
      {"a column's declared type", Table, "CREATE TABLE \"t\" (\"k\" INTEGER, \"v\" TEXT);", "sqlite_master"},
      {"the table's name", Table, "CREATE TABLE \"T2\" (\"k\" INTEGER, \"v\" BLOB);", "sqlite_master"},
      {"a table more", Table, Table + "CREATE TABLE \"u\" (\"x\" TEXT);", "row 2: only in the second database"},
      {"no table", Table, "", "row 1: only in the first database"},
  };
  for (const TComparison& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TScriptDatabase Expected(Case.Expected), Actual(Case.Actual);
    const std::string Told = DatabaseDifference(Expected.Database, Actual.Database);
    // Searching for an empty text succeeds in any string, so the "alike" case needs an exact
    // comparison or it would pass whatever was told.
    if (Case.Told.empty()) EXPECT_EQ(Told, "");
    else EXPECT_NE(Told.find(Case.Told), std::string::npos) << Told;
  }
}

TEST(SqlFuzzRegressions, KeptInputsGiveTheSameDatabases) {
  const auto Inputs = KeptInputs("sql");
  EXPECT_FALSE(Inputs.empty()) << "no kept inputs";
  // A set keeps which outcomes occurred, not how often, so a count of 1 below means at least one
  // input.
  std::set<TSqlCheckOutcome> Outcomes;
  int64_t Rows = 0;
  for (const auto& [Name, Input] : Inputs) {
    SCOPED_TRACE(Name);
    const TSqlCheckResult Result = CheckSqlOutputs(reinterpret_cast<const uint8_t*>(Input.data()), Input.size());
    // Also empty for an input that is no table, so the outcomes are checked after the loop.
    EXPECT_EQ(Result.Difference, "");
    Outcomes.insert(Result.Outcome);
    Rows += Result.Rows;
  }
  // The seeds keep both sides of the check in use: tables compared row by
  // row, and tables both outputs refuse.
  EXPECT_EQ(Outcomes.count(TSqlCheckOutcome::Written), 1u);
  EXPECT_EQ(Outcomes.count(TSqlCheckOutcome::RefusedAlike), 1u);
  EXPECT_EQ(Outcomes.count(TSqlCheckOutcome::Refused), 1u);
  // Written alone could come from tables without rows; the sum over the inputs must reach 21.
  EXPECT_GT(Rows, 20);
}

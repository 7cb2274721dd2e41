/*
 * Checks the SQL text writers at two levels: the exact strings they produce, and what SQLite holds
 * once it has run that SQL in an in-memory database. The quoting and naming cases compare strings
 * only. The later ones build a Paradox table in a temporary folder, dump it through RunPdxDump
 * with --sql, execute the output and query it back, so a mistake in quoting or number formatting
 * shows as a changed schema or value.
 */
#include "tools/PdxDumpSql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>
#include <vector>

#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"
#include "tools/PdxDumpRun.h"

using namespace testing_support;

TEST(PdxDumpSql, NamesTextsAndBytesAreQuoted) {
  struct TCase {
    std::string Given, Identifier, String;
  };
  // Each form doubles only its own delimiter: a"b gains a quote as an identifier but not as a
  // string, and it's the other way round. Empty input still gives a pair of quotes.
  for (const TCase& Case : std::vector<TCase>{{"plain", "\"plain\"", "'plain'"},
                                              {"a\"b", "\"a\"\"b\"", "'a\"b'"},
                                              {"it's", "\"it's\"", "'it''s'"},
                                              {"x'); DROP TABLE t; --", "\"x'); DROP TABLE t; --\"", "'x''); DROP TABLE t; --'"},
                                              {"", "\"\"", "''"}}) {
    EXPECT_EQ(SqlIdentifier(Case.Given), Case.Identifier);
    EXPECT_EQ(SqlString(Case.Given), Case.String);
  }
  const std::vector<uint8_t> Bytes{0x00, 0x27, 0xff};
  // Two lowercase hex digits for each byte, leading zeros kept, so 0x00 is not lost and 0x27, the
  // quote character, needs no escape.
  EXPECT_EQ(SqlBinary(Bytes), "X'0027ff'");
  EXPECT_EQ(SqlBinary({}), "X''");
}

TEST(PdxDumpSql, ControlCharactersStandOutsideEveryLiteral) {
  struct TCase {
    std::string Given, Sqlite, Postgresql;
  };
  // SQLite gets a run of control characters as one char() call joined by ||. PostgreSQL gets an
  // E'' literal, in which backslashes are doubled too, but only if a control character is there:
  // the first case stays a plain literal. The last input is written in two pieces because a C++ \x
  // escape takes every hex digit after it, so "\x011" would be the single character 0x11.
  for (const TCase& Case : std::vector<TCase>{
           {"plain \\ 'q'", "'plain \\ ''q'''", "'plain \\ ''q'''"},
           {"a\r\nb", "'a' || char(13,10) || 'b'", "E'a\\x0d\\x0ab'"},
           {"\r\n", "char(13,10)", "E'\\x0d\\x0a'"},
           {"\tx'\\\x7F", "char(9) || 'x''\\' || char(127)", "E'\\x09x''\\\\\\x7f'"},
           {"\x01" "1", "char(1) || '1'", "E'\\x011'"},
       }) {
    EXPECT_EQ(SqlText(Case.Given, TSqlDialect::Sqlite), Case.Sqlite);
    EXPECT_EQ(SqlText(Case.Given, TSqlDialect::Postgresql), Case.Postgresql);
  }
}

TEST(PdxDumpSql, LongTextsWithControlCharactersLoadIntoSqliteWhole) {
  const auto Repeated = [](const std::string& APart, int ACount) {
    std::string Text;
    for (int I = 0; I < ACount; ++I) Text += APart;
    return Text;
  };
  // More control characters in a row than a call takes arguments; more
  // lines than an expression may nest levels deep; both, many times over.
  const std::string Texts[] = {std::string(200, '\x01'), Repeated("a line\r\n", 600), Repeated("x\r\n\r\n", 70000),
                               Repeated(std::string(130, '\n') + "'", 300)};
  sqlite3* Database = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &Database), SQLITE_OK);
  for (const std::string& Text : Texts) {
    // The size tells which text failed: 200, 4800, 350000 or 39300 bytes.
    SCOPED_TRACE(Text.size());
    sqlite3_stmt* Statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(Database, ("SELECT " + SqlText(Text, TSqlDialect::Sqlite)).c_str(), -1, &Statement, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(Database);
    ASSERT_EQ(sqlite3_step(Statement), SQLITE_ROW);
    // The length comes from SQLite, so a text cut short or grown fails as surely as a changed one.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(Statement, 0)),
                          static_cast<size_t>(sqlite3_column_bytes(Statement, 0))),
              Text);
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still open.
    sqlite3_finalize(Statement);
  }
  sqlite3_close(Database);
}

TEST(PdxDumpSql, ATableIsNamedAsItsFileWithoutTheExtension) {
  // Both slashes separate folders, only the last extension goes, and a dot in a folder's name does
  // not count.
  EXPECT_EQ(SqlTableName(u"/data/CUSTOMER.DB"), "CUSTOMER");
  EXPECT_EQ(SqlTableName(u"C:\\Data\\it's.db"), "it's");
  EXPECT_EQ(SqlTableName(u"orders"), "orders");
  EXPECT_EQ(SqlTableName(u"dir.x/a.b.db"), "a.b");
}

namespace {

// The table's rows as "value|value" lines, as SQLite gives them.
std::string Rows(sqlite3* ADatabase, const std::string& ASelect) {
  sqlite3_stmt* Statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(ADatabase, ASelect.c_str(), -1, &Statement, nullptr), SQLITE_OK) << sqlite3_errmsg(ADatabase);
  std::string Result;
  // If preparing failed, Statement is null: the step gives an error code, not a row, and the
  // result is empty.
  while (sqlite3_step(Statement) == SQLITE_ROW) {
    for (int I = 0; I < sqlite3_column_count(Statement); ++I) {
      // SQL NULL comes as a null pointer, from which no std::string may be made.
      const auto* Value = reinterpret_cast<const char*>(sqlite3_column_text(Statement, I));
      Result += (I > 0 ? "|" : "") + std::string(Value != nullptr ? Value : "NULL");
    }
    Result += "\n";
  }
  sqlite3_finalize(Statement);
  return Result;
}

}  // namespace

TEST(PdxDumpSql, NoNameOrValueChangesTheStatements) {
  TTempFolder Folder;
  const std::string Hostile = "x'); DROP TABLE t; --";
  // Each record is 38 bytes: 24 of text, 4 of the long and 10 zero bytes for the third field,
  // which is dumped as NULL.
  WriteFileBytes(Folder.Path() / "it's;--.db",
                 BuildParadoxTable({{1, 24, "a\"b;--"}, {4, 4, "it's"}, {13, 10, "c"}},
                                   {EncodeAlpha(Hostile, 24) + EncodeLong(1) + std::string(10, '\0'),
                                    EncodeAlpha("\"; --", 24) + EncodeLong(-2) + std::string(10, '\0')}));
  std::ostringstream Out, Err;
  ASSERT_EQ(RunPdxDump({u"--sql", Folder / u"it's;--.db"}, Out, Err), 0) << Err.str();
  EXPECT_EQ(Out.str(),
            "BEGIN;\n"
            "CREATE TABLE \"it's;--\" (\"a\"\"b;--\" TEXT, \"it's\" INTEGER, \"c\" BLOB);\n"
            "INSERT INTO \"it's;--\" VALUES ('x''); DROP TABLE t; --', 1, NULL);\n"
            "INSERT INTO \"it's;--\" VALUES ('\"; --', -2, NULL);\n"
            "COMMIT;\n");

  // Run as it is: one table, its names and values as given.
  sqlite3* Database = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &Database), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(Database, Out.str().c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Database);
  // sqlite_master lists whatever the script created, so a statement slipped in through a name
  // would show here.
  EXPECT_EQ(Rows(Database, "SELECT name FROM sqlite_master"), "it's;--\n");
  EXPECT_EQ(Rows(Database, "SELECT \"a\"\"b;--\", \"it's\" FROM \"it's;--\""), Hostile + "|1\n\"; --|-2\n");
  sqlite3_close(Database);
}

TEST(PdxDumpSql, EveryDoubleLoadsIntoSqliteExactly) {
  // The first has a shortest text SQLite reads one step off; the others are
  // the edges: the smallest subnormal and normal doubles, the largest.
  const double Values[] = {1.2756154893139853e-307, 0x1p-1074, -0x1p-1022, 1.7976931348623157e308, 0.1, -2.5, 3.0,
                           123456789012345680.0, 1e300};
  sqlite3* Database = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &Database), SQLITE_OK);
  for (const double Value : Values) {
    SCOPED_TRACE(Value);
    const std::string Expression = SqliteExactReal(Value);
    sqlite3_stmt* Statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(Database, ("SELECT " + Expression).c_str(), -1, &Statement, nullptr), SQLITE_OK)
        << Expression;
    ASSERT_EQ(sqlite3_step(Statement), SQLITE_ROW);
    // The type matters as well as the value: without the CAST, -5 / 2 is integer division and
    // gives -2.
    EXPECT_EQ(sqlite3_column_type(Statement, 0), SQLITE_FLOAT) << Expression;
    // Exact equality on purpose; EXPECT_DOUBLE_EQ would let through the near misses this test
    // looks for.
    EXPECT_EQ(sqlite3_column_double(Statement, 0), Value) << Expression;
    sqlite3_finalize(Statement);
  }
  EXPECT_EQ(SqliteExactReal(-2.5), "(CAST(-5 AS REAL) / 2)");
  // 4611686018427387904 is 2^62 and 1048576 is 2^20: 17 divisions by the first and one by the
  // second make 17 * 62 + 20 = 1074. The divisor is split because 2^1074 is beyond both a 64-bit
  // integer and a double.
  EXPECT_EQ(SqliteExactReal(0x1p-1074), "(CAST(1 AS REAL) / 4611686018427387904" + [] {
    std::string Rest;
    for (int I = 1; I < 17; ++I) Rest += " / 4611686018427387904";
    return Rest + " / 1048576)";
  }());

  // Through the SQL writer: the numbers as SQLite reads them back, those it
  // reads exactly from their shortest text written so.
  TTempFolder Folder;
  std::vector<std::string> Records;
  for (const double Value : Values) Records.push_back(EncodeNumber(Value));
  WriteFileBytes(Folder.Path() / "n.db", BuildParadoxTable({{6, 8, "N"}}, Records));
  std::ostringstream Out, Err;
  ASSERT_EQ(RunPdxDump({u"--sql", Folder / u"n.db"}, Out, Err), 0) << Err.str();
  // The closing bracket and line end are part of the search, so the short text must be the whole
  // value, not the start of a longer one.
  EXPECT_NE(Out.str().find("VALUES (0.1);\n"), std::string::npos) << Out.str();
  EXPECT_NE(Out.str().find("VALUES (-2.5);\n"), std::string::npos);
  EXPECT_NE(Out.str().find("VALUES (1e+300);\n"), std::string::npos);
  ASSERT_EQ(sqlite3_exec(Database, Out.str().c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Database);
  sqlite3_stmt* Statement = nullptr;
  // With no ORDER BY the rows come by rowid, the order they were inserted in, which is that of
  // Values.
  ASSERT_EQ(sqlite3_prepare_v2(Database, "SELECT \"N\" FROM \"n\"", -1, &Statement, nullptr), SQLITE_OK);
  for (const double Value : Values) {
    ASSERT_EQ(sqlite3_step(Statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_double(Statement, 0), Value) << Out.str();
  }
  // No row beyond the nine written.
  EXPECT_EQ(sqlite3_step(Statement), SQLITE_DONE);
  sqlite3_finalize(Statement);
  sqlite3_close(Database);
}

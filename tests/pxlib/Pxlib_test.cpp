// Tables written by pxlib, read by our reader.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>
#include <vector>

#include "core/Conversions.h"
#include "paradox/PdxFile.h"
#include "projectid/ProjectIdentifier.h"
#include "tests/pxlib/PxlibTables.h"
#include "tests/support/TestFiles.h"
#include "tools/PdxDumpRun.h"

using testing_support::TPxlibRow;

TEST(PxlibTables, ReadBackWhatPxlibWrote) {
  testing_support::TTempFolder Folder;
  std::vector<TPxlibRow> Rows;
  // Each row follows from its index, so any record can be checked alone: row 499 holds 1499, "row
  // 499" and 149.5. Halves are exact in binary, which lets the amounts be compared with plain
  // equality.
  for (int I = 0; I < 1000; ++I) Rows.push_back({1000 + I, "row " + std::to_string(I), I * 0.5 - 100});
  const auto Path = Folder.Path() / "table.db";
  ASSERT_TRUE(testing_support::WritePxlibTable(Path.string(), Rows.data(), Rows.size()));
  TPdxFile Table(testing_support::ToText(Path));
  ASSERT_EQ(Table.FieldCount(), 3);
  EXPECT_EQ(Table.FieldInfos(1)->TypeName(), u"Alpha");
  // The field was written as AMOUNT: the lookup ignores letter case and counts from 0.
  EXPECT_EQ(Table.FieldIndex(u"amount"), 2);
  EXPECT_EQ(Table.RecordCount(), 1000);
  // The format settings are shared state, so they go back to their defaults before values are read
  // as text and numbers.
  FormatSettings() = TFormatSettings();
  // The fallback values must differ from the expected ones, or a field not found would pass. The
  // amount's fallback of 0 is what row 200 holds, and that row is not among these.
  for (const int I : {0, 1, 499, 999}) {
    TPdxRecord* Record = Table.RecordInfo(I);
    ASSERT_NE(Record, nullptr) << I;
    EXPECT_EQ(Record->FieldAsInteger(u"DBVRS", -1), 1000 + I);
    EXPECT_EQ(Record->FieldAsString(u"NAME", u""), Utf8ToText("row " + std::to_string(I)));
    EXPECT_EQ(Record->FieldAsNumber(u"AMOUNT", 0), I * 0.5 - 100);
  }
  // Records count from 0, so 1000 is one past the last and gives null.
  EXPECT_EQ(Table.RecordInfo(1000), nullptr);
}

TEST(PxlibTables, APxlibDbidDbIdentifiesItsProject) {
  testing_support::TTempFolder Folder;
  const TPxlibRow Row{1021, "Harbour", 0};
  ASSERT_TRUE(testing_support::WritePxlibTable((Folder.Path() / "DBID.DB").string(), &Row, 1));
  // The table object gets the folder alone and finds DBID.DB in it; the version comes from the
  // DBVRS field.
  TIdTable Table(testing_support::ToText(Folder.Path()));
  EXPECT_TRUE(Table.Exists());
  EXPECT_EQ(Table.Version(), 1021);
  EXPECT_TRUE(Table.Paradox());
}

TEST(PxlibTables, FieldsAfterABCDFieldReadRight) {
  // pxlib gives the BCD field 17 bytes of the record and its decimals in the
  // size byte.
  testing_support::TTempFolder Folder;
  const auto Path = Folder.Path() / "bcd.db";
  ASSERT_TRUE(testing_support::WritePxlibBcdTable(Path.string(), 730120, 1022));
  TPdxFile Table(testing_support::ToText(Path));
  ASSERT_EQ(Table.FieldCount(), 4);
  EXPECT_EQ(Table.FieldInfos(3)->Name(), u"DBVRS");
  // The size is the number of decimals, not a width. With ID taking 4 bytes and the BCD field 17,
  // DAY starts at byte 21; taking the 2 for a width would put it at byte 6 and shift DBVRS as
  // well.
  EXPECT_EQ(Table.FieldInfos(1)->FieldSize(), 2);
  TPdxRecord* Record = Table.RecordInfo(0);
  ASSERT_NE(Record, nullptr);
  EXPECT_EQ(Record->FieldAsInteger(u"ID", -1), 7);
  EXPECT_EQ(Record->Field(2)->AsInteger(), 730120);
  EXPECT_EQ(Record->FieldAsInteger(u"DBVRS", -1), 1022);
}

TEST(PxlibTables, PdxDumpShowsPxlibsMemosBlobsAndBcdValues) {
  testing_support::TTempFolder Folder;
  std::string Binary;
  // The cast keeps the low byte, so 37 * 7 = 259 becomes 3. As 7 is odd, any 256 bytes in a row
  // hold every byte value, zero included.
  for (int I = 0; I < 3001; ++I) Binary += static_cast<char>(I * 7);
  // "short" and "x" fit the memo's leader of 10 bytes, the 40 and 300 letters do not. DATA has no
  // leader, so even its single bytes lie in the blob file.
  const std::vector<testing_support::TPxlibBlobRow> Rows = {
      {1, "111.11", "short", "\x01"},
      {2, "-12.34", std::string(300, 'n') + " M\x81ller", Binary},
      {3, "0", std::string(40, 'q'), std::string(200, '\xAB')},
      {4, "-0.05", "x", "\xFF"},
  };
  // The blob file's name in another letter case than the table's.
  ASSERT_TRUE(testing_support::WritePxlibBlobTable((Folder.Path() / "notes.db").string(),
                                                   (Folder.Path() / "NOTES.MB").string(), Rows.data(), Rows.size(), 850));
  std::ostringstream Out, Err;
  EXPECT_EQ(RunPdxDump({u"--json", Folder / u"notes.db"}, Out, Err), 0) << Err.str();
  std::istringstream Lines(Out.str());
  std::string Line;
  // The first line describes the table; the records follow, one a line.
  std::getline(Lines, Line);
  EXPECT_NE(Line.find("\"codePage\":850,\"textCodePage\":850,"), std::string::npos) << Line;
  const auto Hex = [](const std::string& ABytes) {
    std::string Result;
    for (const char C : ABytes) {
      char Digits[3];
      // Without the cast a negative char would widen to ffffffab and be cut to "ff" by the small
      // buffer.
      std::snprintf(Digits, sizeof Digits, "%02x", static_cast<unsigned char>(C));
      Result += Digits;
    }
    return Result;
  };
  // Amounts come with both decimals, so "0" reads 0.00, and byte 81 of code page 850 comes out as
  // the UTF-8 letter C3 BC.
  const std::string Expected[] = {
      "[1,111.11,\"short\",\"01\"]",
      "[2,-12.34,\"" + std::string(300, 'n') + " M\xC3\xBCller\",\"" + Hex(Binary) + "\"]",
      "[3,0.00,\"" + std::string(40, 'q') + "\",\"" + Hex(std::string(200, '\xAB')) + "\"]",
      "[4,-0.05,\"x\",\"ff\"]",
  };
  for (const std::string& Record : Expected) {
    ASSERT_TRUE(std::getline(Lines, Line));
    EXPECT_EQ(Line, Record);
  }
  EXPECT_FALSE(std::getline(Lines, Line));
}

namespace {

// The rows of table ATable as "value|value" lines, blobs as their length.
std::string SqliteRows(sqlite3* ADatabase, const std::string& ATable) {
  sqlite3_stmt* Statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(ADatabase, ("SELECT * FROM " + ATable).c_str(), -1, &Statement, nullptr), SQLITE_OK)
      << sqlite3_errmsg(ADatabase);
  std::string Rows;
  // After a failed prepare the statement is still null: the loop is skipped, finalizing null does
  // nothing, and the empty result fails the caller's comparison.
  while (Statement != nullptr && sqlite3_step(Statement) == SQLITE_ROW) {
    for (int I = 0; I < sqlite3_column_count(Statement); ++I) {
      if (I > 0) Rows += '|';
      // The type is asked before the text, since fetching text may convert the value. NULL needs
      // its own branch because its text is a null pointer.
      const int Type = sqlite3_column_type(Statement, I);
      if (Type == SQLITE_BLOB) Rows += "blob " + std::to_string(sqlite3_column_bytes(Statement, I));
      else if (Type == SQLITE_NULL) Rows += "NULL";
      else Rows += std::string(Type == SQLITE_INTEGER ? "integer " : Type == SQLITE_FLOAT ? "real " : "text ") +
                   reinterpret_cast<const char*>(sqlite3_column_text(Statement, I));
    }
    Rows += '\n';
  }
  sqlite3_finalize(Statement);
  return Rows;
}

}  // namespace

TEST(PxlibTables, PdxDumpsSqlAndSqliteOutputsHoldTheSameRowsOfAPxlibTable) {
  testing_support::TTempFolder Folder;
  // The first amount has 19 digits, more than a double can hold, so it survives only as text;
  // -12.30 would lose its last zero as a number.
  const std::vector<testing_support::TPxlibBlobRow> Rows = {
      {1, "12345678901234567.89", "line one\r\nline two", "\x01"},
      {2, "-12.30", std::string(300, 'n') + " M\x81ller", std::string(3001, '\x07')},
  };
  ASSERT_TRUE(testing_support::WritePxlibBlobTable((Folder.Path() / "notes.db").string(),
                                                   (Folder.Path() / "notes.mb").string(), Rows.data(), Rows.size(), 850));
  const std::string Expected = "integer 1|text 12345678901234567.89|text line one\r\nline two|blob 1\n"
                               "integer 2|text -12.30|text " + std::string(300, 'n') + " M\xC3\xBCller|blob 3001\n";
  std::ostringstream Sql, Err;
  ASSERT_EQ(RunPdxDump({u"--sql", Folder / u"notes.db"}, Sql, Err), 0) << Err.str();
  sqlite3* Loaded = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &Loaded), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(Loaded, Sql.str().c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Loaded);
  EXPECT_EQ(SqliteRows(Loaded, "notes"), Expected);
  // SqliteRows has finalized its statement by now; an open one would make this close fail.
  sqlite3_close(Loaded);

  std::ostringstream Out;
  const Text Database = Folder / u"out.sqlite";
  ASSERT_EQ(RunPdxDump({u"--sqlite", Database, Folder / u"notes.db"}, Out, Err), 0) << Err.str();
  sqlite3* Written = nullptr;
  // Opening read-only creates nothing, so a database the dump did not write fails here.
  ASSERT_EQ(sqlite3_open_v2(TextToUtf8(Database).c_str(), &Written, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(SqliteRows(Written, "notes"), Expected);
  sqlite3_close(Written);
}

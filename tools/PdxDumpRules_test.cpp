// The rules every output of PdxDump keeps alike: CSV, JSON lines, SQL (run
// by the SQLite library) and a SQLite database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"
#include "tools/PdxDumpReader.h"
#include "tools/PdxDumpTestTable.h"

using namespace testing_support;

namespace {

// A table's column names and rows (values joined by "|", NULL and empty
// cells as "NULL") as one output gives them, with the run's exit code and
// messages.
struct TOutcome {
  int Code = -1;
  std::string Err;
  std::vector<std::string> Names, Rows;
};

std::vector<std::string> Split(const std::string& AText, const std::string& ABy) {
  std::vector<std::string> Parts;
  size_t At = 0;
  for (size_t Next; (Next = AText.find(ABy, At)) != std::string::npos; At = Next + ABy.size())
    Parts.push_back(AText.substr(At, Next - At));
  Parts.push_back(AText.substr(At));
  return Parts;
}

// The names and rows of table ATable in ADatabase.
void ReadDatabase(sqlite3* ADatabase, const std::string& ATable, TOutcome& AOutcome) {
  sqlite3_stmt* Statement = nullptr;
  if (sqlite3_prepare_v2(ADatabase, ("SELECT * FROM \"" + ATable + "\"").c_str(), -1, &Statement, nullptr) != SQLITE_OK)
    return;
  for (int I = 0; I < sqlite3_column_count(Statement); ++I) AOutcome.Names.push_back(sqlite3_column_name(Statement, I));
  while (sqlite3_step(Statement) == SQLITE_ROW) {
    std::string Row;
    for (int I = 0; I < sqlite3_column_count(Statement); ++I) {
      const auto* Value = reinterpret_cast<const char*>(sqlite3_column_text(Statement, I));
      if (I > 0) Row += '|';
      Row += Value != nullptr ? Value : "NULL";
    }
    AOutcome.Rows.push_back(Row);
  }
  sqlite3_finalize(Statement);
}

enum class TOutput { Csv, Json, Sql, Sqlite };
const char* const OutputNames[] = {"CSV", "JSON", "SQL", "SQLite"};

TOutcome Outcome(TOutput AOutput, const TTempFolder& AFolder, const std::string& ATable) {
  const Text Path = AFolder / Utf8ToText(ATable + ".db");
  TOutcome Result;
  const auto Take = [&](const TRun& ARun) {
    Result.Code = ARun.Code;
    Result.Err = ARun.Err;
    return ARun.Out;
  };
  switch (AOutput) {
    case TOutput::Csv: {
      const std::string Out = Take(Dump({Path}));
      if (Out.empty()) break;
      std::vector<std::string> Lines = Split(Out, "\r\n");
      Lines.pop_back();  // after the last line end
      Result.Names = Split(Lines[0], ",");
      for (size_t I = 1; I < Lines.size(); ++I) {
        std::string Row;
        for (const std::string& Cell : Split(Lines[I], ",")) Row += (Row.empty() ? "" : "|") + (Cell.empty() ? "NULL" : Cell);
        Result.Rows.push_back(Row);
      }
      break;
    }
    case TOutput::Json: {
      const std::string Out = Take(Dump({u"--json", Path}));
      if (Out.empty()) break;
      std::vector<std::string> Lines = Split(Out, "\n");
      Lines.pop_back();
      for (const std::string& Part : Split(Lines[0], "{\"name\":\"")) {
        if (Part.front() == '{') continue;  // the header figures before the first field
        Result.Names.push_back(Part.substr(0, Part.find('"')));
      }
      for (size_t I = 1; I < Lines.size(); ++I) {
        std::string Row;
        for (const std::string& Cell : Split(Lines[I].substr(1, Lines[I].size() - 2), ","))
          Row += (Row.empty() ? "" : "|") + (Cell == "null" ? "NULL" : Cell);
        Result.Rows.push_back(Row);
      }
      break;
    }
    case TOutput::Sql: {
      const std::string Out = Take(Dump({u"--sql", Path}));
      sqlite3* Database = nullptr;
      sqlite3_open(":memory:", &Database);
      char* Error = nullptr;
      if (sqlite3_exec(Database, Out.c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
        Result.Err += std::string("(the SQL does not load: ") + Error + ")";
        sqlite3_free(Error);
      }
      ReadDatabase(Database, ATable, Result);
      sqlite3_close(Database);
      break;
    }
    case TOutput::Sqlite: {
      const Text Database = AFolder / Utf8ToText(ATable + ".sqlite");
      EXPECT_EQ(Take(Dump({u"--sqlite", Database, Path})), "");
      sqlite3* Opened = nullptr;
      sqlite3_open_v2(TextToUtf8(Database).c_str(), &Opened, SQLITE_OPEN_READONLY, nullptr);
      ReadDatabase(Opened, ATable, Result);
      sqlite3_close(Opened);
      break;
    }
  }
  return Result;
}

constexpr TOutput Outputs[] = {TOutput::Csv, TOutput::Json, TOutput::Sql, TOutput::Sqlite};

// Sets the 32-bit little-endian number at AAt of a table file.
void Put32(std::string& ATable, size_t AAt, uint32_t AValue) {
  for (size_t I = 0; I < 4; ++I) ATable[AAt + I] = static_cast<char>(AValue >> (8 * I) & 0xFF);
}

}  // namespace

TEST(PdxDumpRules, UniqueNamesFollowOneRule) {
  struct TCase {
    std::vector<std::string> Stored, Names;
  };
  for (const TCase& Case : std::vector<TCase>{
           {{"A", "B"}, {"A", "B"}},
           {{"", ""}, {"field1", "field2"}},
           {{"Id", "ID", "id", "Id_2"}, {"Id", "ID_2", "id_3", "Id_2_2"}},
           {{"field2", ""}, {"field2", "field2_2"}},
           {{"", "field1"}, {"field1", "field1_2"}},
           // Suffixes taken by stored names, before and after the ones made.
           {{"a", "a_3", "A", "a", "a"}, {"a", "a_3", "A_2", "a_4", "a_5"}},
           {{"a", "a", "a_3", "a", "a_2"}, {"a", "a_2", "a_3", "a_4", "a_2_2"}},
           {{"\xC3\x9C", "\xC3\xBC"}, {"\xC3\x9C", "\xC3\xBC"}},  // only ASCII letters are told alike
       })
    EXPECT_EQ(UniqueFieldNames(Case.Stored), Case.Names);
}

TEST(PdxDumpRules, DuplicateAndEmptyNamesAreMadeUniqueAlikeInEveryOutput) {
  TTempFolder Folder;
  // The file ends inside the last name: that field has none.
  std::string Table = BuildParadoxTable({{4, 4, "Id"}, {4, 4, "ID"}, {4, 4, "field4"}, {4, 4, "Last"}}, {});
  Table.resize(Table.find("field4") + 7);
  WriteFileBytes(Folder.Path() / "names.db", Table);
  for (const TOutput Output : Outputs) {
    const TOutcome Got = Outcome(Output, Folder, "names");
    EXPECT_EQ(Got.Code, 0) << OutputNames[static_cast<int>(Output)] << Got.Err;
    EXPECT_EQ(Got.Names, (std::vector<std::string>{"Id", "ID_2", "field4", "field4_2"}))
        << OutputNames[static_cast<int>(Output)] << Got.Err;
  }
}

TEST(PdxDumpRules, AnUnreadableValueIsNullAndNamedInEveryOutput) {
  TTempFolder Folder;
  const std::string Bcd = std::string("\xC2", 1) + std::string(15, '\0') + "\x05";  // 0.05
  const std::string NoBcd = std::string("\xC2", 1) + std::string(16, '\xAB');
  WriteFileBytes(Folder.Path() / "bad.db",
                 BuildParadoxTable({{4, 4, "Id"}, {23, 2, "Amount"}, {12, 10, "Note"}},
                                   {EncodeLong(1) + Bcd + std::string(10, '\0'),
                                    EncodeLong(2) + NoBcd + std::string(10, '\0'),
                                    EncodeLong(3) + Bcd + std::string(4, '\0') + std::string("\x09\0\0\0\0\0", 6)}));
  for (const TOutput Output : Outputs) {
    const TOutcome Got = Outcome(Output, Folder, "bad");
    const char* Name = OutputNames[static_cast<int>(Output)];
    EXPECT_EQ(Got.Code, 1) << Name;
    EXPECT_EQ(Got.Rows, (std::vector<std::string>{"1|0.05|NULL", "2|NULL|NULL", "3|0.05|NULL"})) << Name << Got.Err;
    // Record, field and why; no other message.
    const std::vector<std::string> Told = Split(Got.Err, "\n");
    ASSERT_EQ(Told.size(), 3u) << Name << Got.Err;
    EXPECT_EQ(Told[0], "PdxDump: record 2, field Amount: not a BCD number: c2abababababababababababababababab") << Name;
    EXPECT_EQ(Told[1].rfind("PdxDump: record 3, field Note: no blob file " + TextToUtf8(Folder / u"bad.MB"), 0), 0u)
        << Name << Got.Err;
  }
}

TEST(PdxDumpRules, TablesNoOutputCanHoldAreRefusedByEveryOutput) {
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "nofields.db", BuildParadoxTable({}, {}));
  // The key of a password: where tables of this layout keep it, and where older ones do.
  std::string Encrypted = BuildParadoxTable({{4, 4, "Id"}}, {EncodeLong(1)});
  Put32(Encrypted, 92, 0x1234567);
  WriteFileBytes(Folder.Path() / "encrypted.db", Encrypted);
  TTableLayout Old;
  Old.FileVersionID = 3;
  std::string OldEncrypted = BuildParadoxTable({{4, 4, "Id"}}, {EncodeLong(1)}, Old);
  Put32(OldEncrypted, 37, 0x1234567);
  WriteFileBytes(Folder.Path() / "oldencrypted.db", OldEncrypted);
  struct TCase {
    std::string Table, Why;
  };
  for (const TCase& Case : std::vector<TCase>{{"nofields", "the table has no fields"},
                                              {"encrypted", "the table is encrypted"},
                                              {"oldencrypted", "the table is encrypted"}}) {
    for (const TOutput Output : Outputs) {
      const TOutcome Got = Outcome(Output, Folder, Case.Table);
      const char* Name = OutputNames[static_cast<int>(Output)];
      EXPECT_EQ(Got.Code, 2) << Name << " " << Case.Table;
      EXPECT_EQ(Got.Err.rfind("PdxDump: " + TextToUtf8(Folder / Utf8ToText(Case.Table + ".db")) + " not written: " + Case.Why, 0), 0u)
          << Name << " " << Got.Err;
      EXPECT_EQ(Got.Err.find('\n'), Got.Err.size() - 1) << Name << " " << Got.Err;
      EXPECT_TRUE(Got.Names.empty()) << Name;
    }
  }
  // Unencrypted tables of this layout carry this mark in the older place.
  std::string Marked = BuildParadoxTable({{4, 4, "Id"}}, {EncodeLong(1)});
  Put32(Marked, 37, 0xFF00FF00);
  WriteFileBytes(Folder.Path() / "marked.db", Marked);
  for (const TOutput Output : Outputs) {
    const TOutcome Got = Outcome(Output, Folder, "marked");
    EXPECT_EQ(Got.Code, 0) << OutputNames[static_cast<int>(Output)] << Got.Err;
    EXPECT_EQ(Got.Rows, std::vector<std::string>{"1"}) << OutputNames[static_cast<int>(Output)];
  }
}

TEST(PdxDumpRules, BlocksTheHeaderCountsPastTheFilesEndGiveNoRows) {
  TTempFolder Folder;
  // Three records; the header claims 60,000 blocks and a million records.
  std::string Table = BuildParadoxTable({{4, 4, "Id"}}, {EncodeLong(1), EncodeLong(2), EncodeLong(3)});
  Put32(Table, 6, 1000000);
  Table[12] = static_cast<char>(60000 & 0xFF);
  Table[13] = static_cast<char>(60000 >> 8);
  WriteFileBytes(Folder.Path() / "claims.db", Table);
  for (const TOutput Output : Outputs) {
    const TOutcome Got = Outcome(Output, Folder, "claims");
    const char* Name = OutputNames[static_cast<int>(Output)];
    EXPECT_EQ(Got.Code, 0) << Name;
    EXPECT_EQ(Got.Rows, (std::vector<std::string>{"1", "2", "3"})) << Name;
    EXPECT_EQ(Got.Err, "PdxDump: " + TextToUtf8(Folder / u"claims.db") +
                           ": warning: the header counts 60000 blocks, more than the file holds; the 3 records it "
                           "holds are written\n")
        << Name;
  }
}

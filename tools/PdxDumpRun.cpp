#include "tools/PdxDumpRun.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/Exceptions.h"
#include "paradox/PdxFieldTypes.h"
#include "platform/CodePages.h"
#include "tools/PdxDumpProgress.h"
#include "tools/PdxDumpSql.h"
#include "tools/PdxDumpSqlite.h"
#include "tools/PdxDumpWriter.h"

namespace {

constexpr const char* Usage =
    "usage: PdxDump [--json] [--codepage N] [--no-blobs] TABLE.DB\n"
    "       PdxDump --sql[=sqlite|=postgresql] [--codepage N] [--no-blobs] TABLE.DB...\n"
    "       PdxDump --sqlite OUT.db [--replace] [--codepage N] [--no-blobs] TABLE.DB...\n"
    "Prints a Paradox table's fields and records as their authors stored them.\n"
    "  (default)      CSV (RFC 4180): a line of field names, then one line a record\n"
    "  --json         JSON lines: the header figures and the fields, then one array a record\n"
    "  --sql          SQL for SQLite (as --sql=sqlite): for each table, in one transaction,\n"
    "                 CREATE TABLE with the columns --sqlite makes, then one INSERT a record; the\n"
    "                 table is named as its file without the extension; every name is quoted\n"
    "                 \"...\", every text '...' (control characters outside it, as char(N)), BCD\n"
    "                 as a text '...' (exact), blobs X'...'; a number whose shortest text\n"
    "                 SQLite would read as another double as an exact expression,\n"
    "                 (CAST(-5 AS REAL) / 2)\n"
    "  --sql=postgresql  the same for PostgreSQL, with its columns (below); control\n"
    "                 characters as \\xNN in E'...', blobs '\\x...'; a date or time\n"
    "                 outside the years 1-9999 (day:N, ms:N) is NULL and told on stderr\n"
    "  --sqlite OUT.db  writes each table into the SQLite database OUT.db (made when missing), as\n"
    "                 a table named as its file without the extension, in one transaction: a\n"
    "                 table not written leaves the database as it was, with the columns below\n"
    "                 (BCD as its exact decimal, BOOLEAN 0 or 1); a blank field is NULL.\n"
    "                 A new database is written as OUT.db.partial, renamed OUT.db at the end: a\n"
    "                 run that is killed leaves no OUT.db, one that writes no table none at all\n"
    "  --replace      with --sqlite: a table of the same name is replaced; without it, refused\n"
    "  --codepage N   texts are in code page N (437, 850, 1252, 936, ...), whatever the header says\n"
    "  --no-blobs     the blob file (.MB) is not read: memos and blobs as the record keeps them\n"
    "                 (memos: the text kept in the record; other blobs: the field's bytes in hex)\n"
    "  --help         this text\n"
    "Texts (Alpha, memos, field names) are decoded from the code page the table's header names,\n"
    "into UTF-8; a header that names none: the ANSI code page. A byte the code page does not\n"
    "map is written as \\xNN (NN its value in hexadecimal).\n"
    "Values are typed: integers; numbers; BCD as an exact decimal with the field's decimals;\n"
    "ISO dates, times and date-times (dates outside the years 1-9999 as day:N, the stored day\n"
    "count where 0001-01-01 is day 1; such date-times as ms:N, the stored milliseconds, and\n"
    "times outside the day as ms:N); true/false; memos as text from the blob file beside the\n"
    "table (TABLE.MB, any letter case); formatted memos, binary, graphic and OLE blobs as\n"
    "their stored bytes in hexadecimal, in CSV and JSON alike (a formatted memo's formatting\n"
    "is kept in its bytes, so it is given whole); a graphic as its image's bytes, without the\n"
    "8 bytes stored before them (its kind and length), or, where that length does not agree,\n"
    "as stored, with a warning on stderr; Bytes fields in hexadecimal. A blank field\n"
    "is null, or an empty cell.\n"
    "Every output has the same rows. A value that cannot be read (blob file missing or damaged,\n"
    "a BCD that is not decimal) is told on stderr with its record, its field and why, and\n"
    "written as null (NULL in SQL); every readable row goes in, exit code 1.\n"
    "Column names: a field without a name is named fieldN (N its position from 1); a name an\n"
    "earlier field has, ASCII letters in either case alike, gets _2 (or _3, _4, ... the first\n"
    "that is free); the same names in every output and in messages.\n"
    "A table with no fields, or an encrypted one, is refused with a message (exit code 2).\n"
    "A header that counts more blocks than the file holds: the records the file holds, with a\n"
    "warning on stderr.\n"
    "With --sqlite, a line on stderr tells the progress when stderr is a terminal.\n"
    "Exit code 0; 1 when values could not be read or a table was not written; 2 for a usage\n"
    "error, a file that is not a readable table, a table refused, a database that cannot\n"
    "be opened, or a new one that cannot be renamed OUT.db.\n";

// The field types and the columns each database gets, from the one table
// of Paradox field types.
std::string FieldTypesHelp() {
  std::string Help = "Columns by field type (SQLite, as --sql and --sqlite make them; PostgreSQL):\n";
  for (const TPdxFieldTypeRow& Type : PdxFieldTypes()) {
    std::string Line = "  " + TextToUtf8(Type.Name);
    Line.resize(std::max<size_t>(Line.size() + 1, 17), ' ');
    Line += std::string(Type.SqliteColumn) + "; " + std::string(Type.PostgresColumn);
    if (Type.Code == ftBCD) Line += "(32,decimals)";
    Help += Line + "\n";
  }
  return Help;
}

constexpr const char* UsageLine =
    "(usage: PdxDump [--json | --sql[=sqlite|=postgresql] | --sqlite OUT.db [--replace]] [--codepage N] [--no-blobs] TABLE.DB...; "
    "PdxDump --help)";

enum class TOutput { Csv, Json, Sql, Sqlite };

struct TRunOptions {
  TOutput Output = TOutput::Csv;
  TPdxDumpOptions Dump;
  TSqlDialect Dialect = TSqlDialect::Sqlite;
  // Null unless --sqlite was given with a value; the run dereferences it only when Output is
  // Sqlite.
  const Text* Database = nullptr;
  bool Replace = false;
  bool Help = false;
  std::vector<const Text*> Tables;
};

// The text of an exception on one line, whatever the system's message holds.
std::string OneLine(std::string AText) {
  // Each CR and LF becomes its own space, so "a\r\nb" turns into "a", two spaces and "b", and the
  // length stays the same.
  std::replace_if(AText.begin(), AText.end(), [](char C) { return C == '\r' || C == '\n'; }, ' ');
  return AText;
}

// One such field is enough. Without any, OpenBlobs does not look for a blob file, so a missing one
// is no problem for that table.
bool HasBlobFields(const TPdxFile& ATable) {
  for (int32_t I = 0; I < ATable.FieldCount(); ++I)
    if (IsBlobType(ATable.FieldInfos(I)->TypeVal())) return true;
  return false;
}

// A code page number 1-65535 that the system converts from, or -1.
int32_t CodePageArgument(const Text& AValue) {
  int32_t Number = 0;
  // At most five digits means Number cannot pass 99999, so the sum below cannot overflow. Leading
  // zeros count as digits: "00437" is 437, "000437" is refused.
  if (AValue.empty() || AValue.size() > 5) return -1;
  for (const char16_t C : AValue) {
    if (C < u'0' || C > u'9') return -1;
    Number = Number * 10 + (C - u'0');
  }
  // The range is tested before the cast, which would otherwise wrap: 65537 would become 1. Only a
  // number that fits is offered to the system.
  if (Number < 1 || Number > 65535 || !platform::TCodePage::Open(static_cast<uint16_t>(Number))) return -1;
  return Number;
}

// The options and tables of AArguments, or a usage problem.
std::string ParseArguments(const std::vector<Text>& AArguments, TRunOptions& AOptions) {
  std::string Problem;
  const auto SetOutput = [&](TOutput AOutput) {
    if (AOptions.Output != TOutput::Csv && AOptions.Output != AOutput) Problem = "--json, --sql and --sqlite exclude each other";
    AOptions.Output = AOutput;
  };
  for (size_t I = 0; I < AArguments.size() && Problem.empty(); ++I) {
    const Text& Argument = AArguments[I];
    if (Argument == u"--help") {
      AOptions.Help = true;
      return {};
    }
    if (Argument == u"--json") SetOutput(TOutput::Json);
    else if (Argument == u"--sql" || Argument == u"--sql=sqlite") {
      SetOutput(TOutput::Sql);
      AOptions.Dialect = TSqlDialect::Sqlite;
    } else if (Argument == u"--sql=postgresql") {
      SetOutput(TOutput::Sql);
      AOptions.Dialect = TSqlDialect::Postgresql;
    }
    else if (Argument == u"--sqlite") {
      SetOutput(TOutput::Sqlite);
      if (I + 1 == AArguments.size()) Problem = "--sqlite needs the database file to write";
      else AOptions.Database = &AArguments[++I];
    } else if (Argument == u"--replace") AOptions.Replace = true;
    else if (Argument == u"--no-blobs") AOptions.Dump.Blobs = false;
    else if (Argument == u"--codepage") {
      if (I + 1 == AArguments.size()) Problem = "--codepage needs a code page number";
      else if ((AOptions.Dump.CodePage = CodePageArgument(AArguments[++I])) < 0)
        Problem = NoConversionFor(TextToUtf8(AArguments[I]));
    } else if (Argument.starts_with(u"-") && Argument.size() > 1) (Problem = "unknown option ") += TextToUtf8(Argument);
    else AOptions.Tables.push_back(&Argument);
  }
  AOptions.Dump.Json = AOptions.Output == TOutput::Json;
  const bool Several = AOptions.Output == TOutput::Sql || AOptions.Output == TOutput::Sqlite;
  if (!Problem.empty()) return Problem;
  if (AOptions.Replace && AOptions.Output != TOutput::Sqlite) return "--replace is for --sqlite";
  if (AOptions.Tables.empty()) return "no table given";
  if (AOptions.Tables.size() > 1 && !Several) return "more than one table given";
  return {};
}

// One table, opened; null after its message on AErr.
std::unique_ptr<TPdxFile> OpenTable(const Text& APath, std::ostream& AErr) {
  try {
    auto Table = std::make_unique<TPdxFile>(APath, TPdxRecordReading::Streamed);
    // Records of size 0 cannot be counted off a block; that shows at the
    // first block that has any, before anything is written.
    if (Table->Header().RecordSize == 0) TPdxRecordCursor(*Table).Next();
    return Table;
  } catch (const Exception& Error) {
    AErr << OneLine("PdxDump: cannot read " + TextToUtf8(APath) + " as a table: " + Error.what()) << "\n";
    return nullptr;
  }
}

// A table's blob file, when it has blob fields and they are to be read;
// null, and the reason in AProblem, when there is none to read.
std::unique_ptr<TPdxBlobFile> OpenBlobs(const Text& APath, const TPdxFile& ATable, const TPdxDumpOptions& AOptions,
                                        std::string& AProblem) {
  // Null with AProblem left empty: no blob file is wanted, which differs from the null below,
  // where AProblem says why it could not be opened.
  if (!AOptions.Blobs || !HasBlobFields(ATable)) return nullptr;
  const Text BlobName = TPdxBlobFile::NameBeside(APath);
  try {
    return std::make_unique<TPdxBlobFile>(BlobName);
  } catch (const Exception& Error) {
    AProblem = OneLine("no blob file " + TextToUtf8(BlobName) + " to read the value from: " + TextToUtf8(Error.Message()));
    return nullptr;
  }
}

// One table in the output asked for; its exit code.
int WriteTable(const Text& APath, const TRunOptions& AOptions, TPdxSqliteOutput* ADatabase, TPdxProgress& AProgress,
               std::ostream& AOut, std::ostream& AErr) {
  const std::unique_ptr<TPdxFile> File = OpenTable(APath, AErr);
  if (!File) return 2;
  if (const std::string Why = TableRefusal(*File); !Why.empty()) {
    AErr << OneLine("PdxDump: " + TextToUtf8(APath) + " not written: " + Why) << "\n";
    return 2;
  }
  std::string BlobProblem;
  const std::unique_ptr<TPdxBlobFile> Blobs = OpenBlobs(APath, *File, AOptions.Dump, BlobProblem);
  TPdxRecordCursor Records(*File);
  int Code = 0;
  try {
    if (AOptions.Output == TOutput::Csv || AOptions.Output == TOutput::Json) {
      TPdxDumpWriter Writer(*File, Blobs.get(), BlobProblem, AOptions.Dump, AErr);
      Writer.Write(AOut, Records);
      Code = Writer.Problems() > 0 ? 1 : 0;
    } else {
      TPdxValueReader Values(*File, Blobs.get(), BlobProblem, AOptions.Dump, AErr);
      bool Written = true;
      if (AOptions.Output == TOutput::Sql)
        TPdxSqlWriter(*File, Values, SqlTableName(APath), AOptions.Dialect).Write(AOut, Records);
      else
        Written = ADatabase->Write(*File, Values, Records, SqlTableName(APath), AOptions.Replace, AProgress, AErr);
      Code = Written && Values.Problems() == 0 ? 0 : 1;
    }
  } catch (const Exception& Error) {
    // The file failing while it is read.
    AErr << OneLine("PdxDump: " + TextToUtf8(APath) + ": reading stopped: " + Error.what()) << "\n";
    return 2;
  }
  if (Records.RecordsPastTheEnd() > 0)
    AErr << OneLine("PdxDump: " + TextToUtf8(APath) + ": warning: the header counts " +
                    std::to_string(File->Header().FileBlocks) + " blocks, more than the file holds; the " +
                    std::to_string(Records.RecordsGiven()) + " records it holds are written")
         << "\n";
  return Code;
}

}  // namespace

std::string TableRefusal(const TPdxFile& ATable) {
  if (ATable.Encrypted())
    return "the table is encrypted (password-protected); remove the password with the program that made it";
  if (ATable.FieldCount() == 0) return "the table has no fields, so no output can hold its records";
  return {};
}

int RunPdxDump(const std::vector<Text>& AArguments, std::ostream& AOut, std::ostream& AErr, bool AShowProgress) {
  TRunOptions Options;
  const std::string Problem = ParseArguments(AArguments, Options);
  if (Options.Help) {
    AOut << Usage << FieldTypesHelp();
    return 0;
  }
  if (!Problem.empty()) {
    AErr << "PdxDump: " << Problem << " " << UsageLine << "\n";
    return 2;
  }
  std::unique_ptr<TPdxSqliteOutput> Database;
  if (Options.Output == TOutput::Sqlite) {
    std::string Why;
    if (!(Database = TPdxSqliteOutput::Open(*Options.Database, Why))) {
      AErr << OneLine("PdxDump: cannot open " + TextToUtf8(*Options.Database) + " as a SQLite database: " + Why) << "\n";
      return 2;
    }
  }
  TPdxProgress Progress(AErr, AShowProgress);
  int Code = 0;
  for (const Text* Path : Options.Tables)
    Code = std::max(Code, WriteTable(*Path, Options, Database.get(), Progress, AOut, AErr));
  if (std::string Why; Database && !Database->Finish(Why)) {
    AErr << OneLine("PdxDump: cannot make " + TextToUtf8(*Options.Database) + ": " + Why) << "\n";
    Code = 2;
  }
  return Code;
}

#include "tools/PdxDumpSql.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/HexDigits.h"
#include "paradox/PdxFieldTypes.h"
#include "tools/PdxDumpValues.h"

namespace {

// Only AQuote is doubled; backslashes and line breaks pass through unchanged.
std::string Quoted(std::string_view AText, char AQuote) {
  std::string Result(1, AQuote);
  for (const char C : AText) {
    if (C == AQuote) Result += AQuote;
    Result += C;
  }
  return Result + AQuote;
}

bool IsControl(char AChar) { return static_cast<unsigned char>(AChar) < 0x20 || AChar == '\x7F'; }

constexpr size_t CharArguments = 64;
constexpr size_t ChainLength = 64;

// AParts joined by ||.
std::string Chained(std::span<const std::string> AParts) {
  std::string Result;
  for (const std::string& Part : AParts) {
    if (!Result.empty()) Result += " || ";
    Result += Part;
  }
  return Result;
}

// A date, time or timestamp the dump writes as "day:N" or "ms:N", which
// PostgreSQL's columns, as the dump writes them, cannot take.
bool OutsideTheYears(const std::string& AText) { return AText.starts_with("day:") || AText.starts_with("ms:"); }

// Digits, after a minus sign or none: SQLite reads such a text within the
// 64-bit integers as an integer, and makes it a double exactly as C does.
bool IntegerWithin64Bits(std::string_view AText, double AValue) {
  const size_t First = AText.starts_with('-') ? 1 : 0;
  return AText.size() > First && AText.find_first_not_of("0123456789", First) == std::string_view::npos &&
         std::fabs(AValue) < 0x1p63;
}

}  // namespace

class TSqliteNumberReading {
 public:
  TSqliteNumberReading() {
    if (sqlite3_open(":memory:", &FDatabase) == SQLITE_OK)
      sqlite3_prepare_v2(FDatabase, "SELECT CAST(?1 AS REAL)", -1, &FRead, nullptr);
  }
  ~TSqliteNumberReading() {
    sqlite3_finalize(FRead);
    sqlite3_close(FDatabase);
  }
  TSqliteNumberReading(const TSqliteNumberReading&) = delete;
  TSqliteNumberReading& operator=(const TSqliteNumberReading&) = delete;

  // SQLite reads AText, the shortest text of AValue, as exactly AValue. A
  // literal's text and a text made REAL go through the same conversion.
  bool ReadsExactly(std::string_view AText, double AValue) {
    // A zero of either sign is stored as 0 whichever way it comes.
    if (AValue == 0 || IntegerWithin64Bits(AText, AValue)) return true;
    if (FRead == nullptr) return false;
    sqlite3_bind_text(FRead, 1, AText.data(), static_cast<int>(AText.size()), SQLITE_STATIC);
    const bool Exact = sqlite3_step(FRead) == SQLITE_ROW && sqlite3_column_double(FRead, 0) == AValue;
    sqlite3_reset(FRead);
    return Exact;
  }

 private:
  sqlite3* FDatabase = nullptr;
  sqlite3_stmt* FRead = nullptr;
};

std::string SqliteExactReal(double AValue) {
  int Exponent = 0;
  const double Fraction = std::frexp(AValue, &Exponent);
  // Every double is an integer of at most 53 bits times a power of two.
  auto Significand = static_cast<int64_t>(std::ldexp(Fraction, 53));
  Exponent = Significand == 0 ? 0 : Exponent - 53;
  while (Significand != 0 && Significand % 2 == 0) {
    Significand /= 2;
    ++Exponent;
  }
  std::string Result = "(CAST(" + std::to_string(Significand) + " AS REAL)";
  // Powers of two up to 2^62 are exact integers; each product or quotient is
  // a double on the way to the value, so none rounds.
  while (Exponent != 0) {
    const int Step = std::clamp(Exponent, -62, 62);
    Result += Step > 0 ? " * " : " / ";
    Result += std::to_string(int64_t{1} << std::abs(Step));
    Exponent -= Step;
  }
  return Result + ")";
}

std::string SqlIdentifier(std::string_view AName) { return Quoted(AName, '"'); }

std::string SqlString(std::string_view AText) { return Quoted(AText, '\''); }

std::string SqlBinary(std::span<const uint8_t> ABytes) { return "X'" + HexText(ABytes.data(), ABytes.size()) + "'"; }

std::string SqlText(std::string_view AText, TSqlDialect ADialect) {
  if (std::none_of(AText.begin(), AText.end(), IsControl)) return SqlString(AText);
  std::string Result;
  if (ADialect == TSqlDialect::Postgresql) {
    Result = "E'";
    for (const char C : AText) {
      if (C == '\'' || C == '\\') Result += C;
      if (IsControl(C)) {
        Result += "\\x";
        Result += LowerHexDigit(static_cast<unsigned char>(C) >> 4);
        Result += LowerHexDigit(static_cast<unsigned char>(C) & 15);
      } else {
        Result += C;
      }
    }
    return Result + "'";
  }
  // Runs of plain characters as literals, runs of control characters as
  // char(...), at most CharArguments a call (SQLite takes 127 arguments).
  std::vector<std::string> Parts;
  for (size_t At = 0; At < AText.size();) {
    size_t End = At;
    if (IsControl(AText[At])) {
      std::string Part = "char(";
      for (; End < AText.size() && End - At < CharArguments && IsControl(AText[End]); ++End) {
        if (End > At) Part += ',';
        Part += std::to_string(static_cast<unsigned char>(AText[End]));
      }
      Parts.push_back(Part + ")");
    } else {
      while (End < AText.size() && !IsControl(AText[End])) ++End;
      Parts.push_back(SqlString(AText.substr(At, End - At)));
    }
    At = End;
  }
  // Each || nests a level deeper, and SQLite refuses an expression 1000
  // levels deep (a memo of 500 lines): chains of at most ChainLength parts,
  // chains of such chains in parentheses, and so on.
  while (Parts.size() > ChainLength) {
    std::vector<std::string> Chains;
    for (size_t At = 0; At < Parts.size(); At += ChainLength) {
      std::string& Chain = Chains.emplace_back("(");
      Chain += Chained(std::span(Parts).subspan(At, std::min(ChainLength, Parts.size() - At)));
      Chain += ')';
    }
    Parts = std::move(Chains);
  }
  Result = Chained(Parts);
  return Result;
}

const char* SqliteColumnType(uint8_t ATypeVal) {
  const TPdxFieldTypeRow* Row = PdxFieldType(ATypeVal);
  return (Row != nullptr ? *Row : UnknownPdxFieldType).SqliteColumn.data();
}

std::string SqlTableName(const Text& APath) {
  // Both separators count on every platform. The folder goes first, so a dot in its name cannot be
  // taken for the extension.
  const size_t Slash = APath.find_last_of(u"/\\");
  Text Name = Slash == Text::npos ? APath : APath.substr(Slash + 1);
  const size_t Dot = Name.find_last_of(u'.');
  // Cuts at the last dot only, and a leading dot is kept: ".db" stays ".db".
  if (Dot != Text::npos && Dot > 0) Name.resize(Dot);
  return TextToUtf8(Name);
}

TPdxSqlWriter::TPdxSqlWriter(TPdxFile& ATable, TPdxValueReader& AValues, std::string ATableName, TSqlDialect ADialect)
    : FTable(ATable), FValues(AValues), FName(std::move(ATableName)), FDialect(ADialect) {
  if (FDialect == TSqlDialect::Sqlite) FNumbers = std::make_unique<TSqliteNumberReading>();
}

TPdxSqlWriter::~TPdxSqlWriter() = default;

std::string TPdxSqlWriter::ColumnType(int32_t AField) const {
  const TPdxFieldInfo& Info = *FTable.FieldInfos(AField);
  if (FDialect == TSqlDialect::Sqlite) return SqliteColumnType(Info.TypeVal());
  const TPdxFieldTypeRow* Row = PdxFieldType(Info.TypeVal());
  std::string Type((Row != nullptr ? *Row : UnknownPdxFieldType).PostgresColumn);
  // A BCD keeps its decimals, where PostgreSQL's precision holds them.
  if (Info.TypeVal() == ftBCD && Info.FieldSize() <= 32) Type += "(32," + std::to_string(Info.FieldSize()) + ")";
  return Type;
}

void TPdxSqlWriter::AppendValue(int32_t ARecord, int32_t AField, const TPdxValue& AValue, std::string& ALine) {
  switch (AValue.Kind) {
    case TPdxValueKind::Null: ALine += "NULL"; return;
    case TPdxValueKind::Logical: ALine += AValue.Integer != 0 ? "TRUE" : "FALSE"; return;
    case TPdxValueKind::Text: {
      const uint8_t Type = FTable.FieldInfos(AField)->TypeVal();
      if (FDialect == TSqlDialect::Postgresql && (Type == ftDate || Type == ftTime || Type == ftTimestamp) &&
          OutsideTheYears(AValue.Text)) {
        FValues.Unwritable(ARecord, AField, AValue.Text + " is outside the years 1 to 9999 (or the day); written as NULL");
        ALine += "NULL";
        return;
      }
      ALine += SqlText(AValue.Text, FDialect);
      return;
    }
    case TPdxValueKind::Decimal:
      // Exact in PostgreSQL as a numeric literal; in SQLite only as a text.
      ALine += FDialect == TSqlDialect::Sqlite ? SqlString(AValue.Text) : AValue.Text;
      return;
    case TPdxValueKind::Real:
      // PostgreSQL reads every shortest text exactly; SQLite not all of them.
      if (FNumbers && !FNumbers->ReadsExactly(AValue.Text, AValue.Real)) ALine += SqliteExactReal(AValue.Real);
      else ALine += AValue.Text;
      return;
    case TPdxValueKind::Bytes:
      if (FDialect == TSqlDialect::Sqlite) ALine += SqlBinary(AValue.Bytes);
      else ALine += "'\\x" + HexText(AValue.Bytes.data(), AValue.Bytes.size()) + "'";
      return;
    default: ALine += AValue.Text;  // a number
  }
}

void TPdxSqlWriter::Write(std::ostream& AOut, TPdxRecordCursor& ARecords) {
  const std::string Table = SqlIdentifier(FName);
  // The texts are UTF-8 and blobs '\x...' whatever the server was set to.
  if (FDialect == TSqlDialect::Postgresql) AOut << "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\n";
  // One transaction: a client commits each statement alone otherwise.
  AOut << "BEGIN;\n";
  std::string Line = "CREATE TABLE " + Table + " (";
  for (int32_t I = 0; I < FTable.FieldCount(); ++I)
    Line += (I > 0 ? ", " : "") + SqlIdentifier(FValues.FieldName(I)) + " " + ColumnType(I);
  AOut << Line << ");\n";
  const std::string Insert = "INSERT INTO " + Table + " VALUES (";
  int32_t Index = 0;
  for (const uint8_t* Record; (Record = ARecords.Next()) != nullptr; ++Index) {
    Line = Insert;
    for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
      if (I > 0) Line += ", ";
      AppendValue(Index, I, FValues.Read(Index, Record, I), Line);
    }
    AOut << Line << ");\n";
  }
  AOut << "COMMIT;\n";
}

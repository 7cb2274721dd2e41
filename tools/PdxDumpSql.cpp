#include "tools/PdxDumpSql.h"

#include "paradox/PdxFieldTypes.h"
#include "tools/PdxDumpValues.h"

namespace {

std::string Quoted(std::string_view AText, char AQuote) {
  std::string Result(1, AQuote);
  for (const char C : AText) {
    if (C == AQuote) Result += AQuote;
    Result += C;
  }
  return Result + AQuote;
}

}  // namespace

std::string SqlIdentifier(std::string_view AName) { return Quoted(AName, '"'); }

std::string SqlString(std::string_view AText) { return Quoted(AText, '\''); }

std::string SqlBinary(std::span<const uint8_t> ABytes) { return "X'" + HexText(ABytes.data(), ABytes.size()) + "'"; }

std::string SqlTableName(const Text& APath) {
  const size_t Slash = APath.find_last_of(u"/\\");
  Text Name = Slash == Text::npos ? APath : APath.substr(Slash + 1);
  const size_t Dot = Name.find_last_of(u'.');
  if (Dot != Text::npos && Dot > 0) Name.resize(Dot);
  return TextToUtf8(Name);
}

std::string TPdxSqlWriter::ColumnType(int32_t AField) const {
  const TPdxFieldInfo& Info = *FTable.FieldInfos(AField);
  switch (Info.TypeVal()) {
    case ftAlpha: return "VARCHAR(" + std::to_string(FTable.FieldLength(AField)) + ")";
    case ftShort: return "SMALLINT";
    case ftLong:
    case ftAutoInc: return "INTEGER";
    case ftNumber:
    case ftCurrency: return "DOUBLE PRECISION";
    case ftDate: return "DATE";
    case ftTime: return "TIME";
    case ftTimestamp: return "TIMESTAMP";
    case ftLogical: return "BOOLEAN";
    case ftBCD: return "DECIMAL(32," + std::to_string(Info.FieldSize()) + ")";
    case ftMemoBlob: return "CLOB";
  }
  return "BLOB";
}

std::string TPdxSqlWriter::ValueText(const TPdxValue& AValue) const {
  switch (AValue.Kind) {
    case TPdxValueKind::Null: return "NULL";
    case TPdxValueKind::Logical: return AValue.Integer != 0 ? "TRUE" : "FALSE";
    case TPdxValueKind::Text: return SqlString(AValue.Text);
    case TPdxValueKind::Bytes: return SqlBinary(AValue.Bytes);
    default: return AValue.Text;  // a number
  }
}

void TPdxSqlWriter::Write(std::ostream& AOut) {
  const std::string Table = SqlIdentifier(FName);
  std::string Line = "CREATE TABLE " + Table + " (";
  for (int32_t I = 0; I < FTable.FieldCount(); ++I)
    Line += (I > 0 ? ", " : "") + SqlIdentifier(FValues.FieldName(I)) + " " + ColumnType(I);
  AOut << Line << ");\n";
  const std::string Insert = "INSERT INTO " + Table + " VALUES (";
  for (int32_t Index = 0; Index < FTable.StoredRecordCount(); ++Index) {
    TPdxRecord* Record = FTable.RecordInfo(Index);
    Line = Insert;
    for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
      if (I > 0) Line += ", ";
      Line += ValueText(FValues.Read(Index, *Record, I));
    }
    AOut << Line << ");\n";
  }
}

#include "tools/PdxDumpWriter.h"

#include "core/Json.h"
#include "paradox/PdxFieldTypes.h"
#include "tools/PdxDumpValues.h"

namespace {

std::string JsonText(const std::string& AUtf8) { return TextToUtf8(JsonString(Utf8ToText(AUtf8))); }

std::string CsvCell(const std::string& AUtf8) {
  if (AUtf8.find_first_of(",\"\r\n") == std::string::npos) return AUtf8;
  std::string Result = "\"";
  for (const char C : AUtf8) Result += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Result + "\"";
}

}  // namespace

TPdxDumpWriter::TPdxDumpWriter(TPdxFile& ATable, TPdxBlobFile* ABlobs, std::string ABlobProblem,
                               const TPdxDumpOptions& AOptions, std::ostream& AErr)
    : FTable(ATable), FOptions(AOptions), FValues(ATable, ABlobs, std::move(ABlobProblem), AOptions, AErr),
      FText(FValues.Texts()) {}

// Texts, dates, blobs in hexadecimal quoted (in JSON); the rest as they are.
TPdxDumpWriter::TValue TPdxDumpWriter::FieldValue(int32_t ARecord, TPdxRecord& AValues, int32_t AField) {
  const TPdxValue& Value = FValues.Read(ARecord, AValues, AField);
  switch (Value.Kind) {
    case TPdxValueKind::Null: return {};
    case TPdxValueKind::Bytes: return {HexText(Value.Bytes.data(), Value.Bytes.size()), true};
    case TPdxValueKind::Text: return {Value.Text, true};
    default: return {Value.Text};
  }
}

void TPdxDumpWriter::WriteJson(std::ostream& AOut) {
  const TPdxFileHeaderRecord Header = FTable.Header();
  AOut << "{\"record_size\":" << Header.RecordSize << ",\"header_size\":" << Header.HeaderSize
       << ",\"file_type\":" << int{Header.FileType} << ",\"file_version\":" << int{Header.FileVersionID}
       << ",\"block_kib\":" << int{Header.MaxTableSize} << ",\"blocks\":" << Header.FileBlocks
       << ",\"records\":" << FTable.RecordCount() << ",\"code_page\":" << FTable.CodePage()
       << ",\"text_code_page\":" << FText.CodePage() << ",\"fields\":[";
  for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
    const TPdxFieldInfo& Info = *FTable.FieldInfos(I);
    AOut << (I > 0 ? "," : "") << "{\"name\":" << JsonText(FText.Utf8(Info.StoredName())) << ",\"type\":"
         << int{Info.TypeVal()} << ",\"type_name\":" << TextToUtf8(JsonString(Info.TypeName()))
         << ",\"size\":" << FTable.FieldLength(I);
    if (Info.TypeVal() == ftBCD) AOut << ",\"decimals\":" << int{Info.FieldSize()};
    AOut << "}";
  }
  AOut << "]}\n";
  std::string Line;
  for (int32_t Index = 0; TPdxRecord* Record = FTable.RecordInfo(Index); ++Index) {
    Line.clear();
    Line += '[';
    for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
      const TValue Value = FieldValue(Index, *Record, I);
      if (I > 0) Line += ',';
      Line += Value.Quoted ? JsonText(Value.Text) : Value.Text.empty() ? "null" : Value.Text;
    }
    AOut << Line << "]\n";
  }
}

void TPdxDumpWriter::WriteCsv(std::ostream& AOut) {
  std::string Line;
  for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
    if (I > 0) Line += ',';
    Line += CsvCell(FText.Utf8(FTable.FieldInfos(I)->StoredName()));
  }
  AOut << Line << "\r\n";
  for (int32_t Index = 0; TPdxRecord* Record = FTable.RecordInfo(Index); ++Index) {
    Line.clear();
    for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
      if (I > 0) Line += ',';
      Line += CsvCell(FieldValue(Index, *Record, I).Text);
    }
    AOut << Line << "\r\n";
  }
}

void TPdxDumpWriter::Write(std::ostream& AOut) {
  if (FOptions.Json) WriteJson(AOut);
  else WriteCsv(AOut);
}

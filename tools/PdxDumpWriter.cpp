#include "tools/PdxDumpWriter.h"

#include "core/Json.h"
#include "paradox/PdxFieldTypes.h"
#include "tools/PdxDumpValues.h"

namespace {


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
TPdxDumpWriter::TValue TPdxDumpWriter::FieldValue(int32_t ARecord, const uint8_t* ABytes, int32_t AField) {
  const TPdxValue& Value = FValues.Read(ARecord, ABytes, AField);
  switch (Value.Kind) {
    case TPdxValueKind::Null: return {};
    case TPdxValueKind::Bytes: return {HexText(Value.Bytes.data(), Value.Bytes.size()), true};
    case TPdxValueKind::Text: return {Value.Text, true};
    default: return {Value.Text};
  }
}

void TPdxDumpWriter::WriteJson(std::ostream& AOut, TPdxRecordCursor& ARecords) {
  const TPdxFileHeaderRecord Header = FTable.Header();
  TJsonWriter Json;
  Json.BeginObject();
  Json.Key(u"recordSize").Number(Header.RecordSize).Key(u"headerSize").Number(Header.HeaderSize);
  Json.Key(u"fileType").Number(Header.FileType).Key(u"fileVersion").Number(Header.FileVersionID);
  Json.Key(u"blockKib").Number(Header.MaxTableSize).Key(u"blocks").Number(Header.FileBlocks);
  Json.Key(u"records").Number(FTable.RecordCount()).Key(u"codePage").Number(FTable.CodePage());
  Json.Key(u"textCodePage").Number(FText.CodePage()).Key(u"fields").BeginArray();
  for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
    const TPdxFieldInfo& Info = *FTable.FieldInfos(I);
    Json.BeginObject().Key(u"name").String(Utf8ToText(FValues.FieldName(I)));
    Json.Key(u"type").Number(Info.TypeVal()).Key(u"typeName").String(Info.TypeName());
    Json.Key(u"size").Number(FTable.FieldLength(I));
    if (Info.TypeVal() == ftBCD) Json.Key(u"decimals").Number(Info.FieldSize());
    Json.EndObject();
  }
  Json.EndArray().EndObject();
  AOut << TextToUtf8(Json.Result()) << "\n";
  int32_t Index = 0;
  for (const uint8_t* Record; (Record = ARecords.Next()) != nullptr; ++Index) {
    Json.Clear();
    Json.BeginArray();
    for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
      const TValue Value = FieldValue(Index, Record, I);
      if (Value.Quoted) Json.String(Utf8ToText(Value.Text));
      else if (Value.Text.empty()) Json.Null();
      else Json.Json(Utf8ToText(Value.Text));
    }
    AOut << TextToUtf8(Json.EndArray().Result()) << "\n";
  }
}

void TPdxDumpWriter::WriteCsv(std::ostream& AOut, TPdxRecordCursor& ARecords) {
  std::string Line;
  for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
    if (I > 0) Line += ',';
    Line += CsvCell(FValues.FieldName(I));
  }
  AOut << Line << "\r\n";
  int32_t Index = 0;
  for (const uint8_t* Record; (Record = ARecords.Next()) != nullptr; ++Index) {
    Line.clear();
    for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
      if (I > 0) Line += ',';
      Line += CsvCell(FieldValue(Index, Record, I).Text);
    }
    AOut << Line << "\r\n";
  }
}

void TPdxDumpWriter::Write(std::ostream& AOut, TPdxRecordCursor& ARecords) {
  if (FOptions.Json) WriteJson(AOut, ARecords);
  else WriteCsv(AOut, ARecords);
}

void TPdxDumpWriter::Write(std::ostream& AOut) {
  TPdxRecordCursor Records(FTable);
  Write(AOut, Records);
}

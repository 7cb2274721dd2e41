#include "tools/PdxDumpWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Exceptions.h"
#include "core/Json.h"
#include "paradox/PdxFieldTypes.h"
#include "tools/PdxDumpValues.h"

namespace {

std::string_view UpToZero(const uint8_t* ABytes, size_t ACount) {
  if (ACount == 0) return {};  // an empty value may have no bytes at all
  const auto* End = static_cast<const uint8_t*>(std::memchr(ABytes, 0, ACount));
  return std::string_view(reinterpret_cast<const char*>(ABytes), End == nullptr ? ACount : End - ABytes);
}

bool IsBlob(uint8_t ATypeVal) { return ATypeVal >= ftMemoBlob && ATypeVal <= ftGraphic; }

std::string CsvCell(const std::string& AUtf8) {
  if (AUtf8.find_first_of(",\"\r\n") == std::string::npos) return AUtf8;
  std::string Result = "\"";
  for (const char C : AUtf8) Result += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Result + "\"";
}

uint16_t TextCodePage(const TPdxFile& ATable, const TPdxDumpOptions& AOptions) {
  return static_cast<uint16_t>(AOptions.CodePage >= 0 ? AOptions.CodePage : ATable.CodePage());
}

}  // namespace

TPdxDumpWriter::TPdxDumpWriter(TPdxFile& ATable, TPdxBlobFile* ABlobs, std::string ABlobProblem,
                               const TPdxDumpOptions& AOptions, std::ostream& AErr)
    : FTable(ATable), FBlobs(ABlobs), FBlobProblem(std::move(ABlobProblem)), FOptions(AOptions), FErr(AErr),
      FText(TextCodePage(ATable, AOptions)) {
  if (!FText.Known())
    FErr << "PdxDump: the system has no conversion for code page " << TextCodePage(ATable, AOptions)
         << "; texts are read through the ANSI code page\n";
}

TPdxDumpWriter::TValue TPdxDumpWriter::Problem(int32_t ARecord, int32_t AField, const std::string& AWhy) {
  ++FProblems;
  FErr << "PdxDump: record " << ARecord + 1 << ", field " << FText.Utf8(FTable.FieldInfos(AField)->StoredName())
       << ": " << AWhy << "\n";
  return {};
}

// Memos as text up to a zero byte; formatted memos, binary blobs, graphics
// and OLE as their bytes. From the blob file, unless the record keeps the
// whole value or the blob file is not to be read.
TPdxDumpWriter::TValue TPdxDumpWriter::BlobFieldValue(int32_t ARecord, int32_t AField, uint8_t ATypeVal) {
  const TPdxBlobReference Reference(FStored.data(), static_cast<int32_t>(FStored.size()));
  if (!FOptions.Blobs) {
    if (ATypeVal != ftMemoBlob) return {HexText(FStored.data(), FStored.size()), true};
    return {FText.Utf8(UpToZero(FStored.data(), static_cast<size_t>(std::max(Reference.LeaderSize(), 0)))), true};
  }
  if (!Reference.Valid()) return Problem(ARecord, AField, "the field is too short to place a value in the blob file");
  if (FBlobs == nullptr && !Reference.InLeader()) return Problem(ARecord, AField, FBlobProblem);
  try {
    if (FBlobs != nullptr) FBlobs->Read(Reference, FBlob);
    else FBlob.assign(Reference.Leader(), Reference.Leader() + Reference.Length());
  } catch (const Exception& Error) {
    return Problem(ARecord, AField, TextToUtf8(Error.Message()));
  }
  if (ATypeVal == ftMemoBlob) return {FText.Utf8(UpToZero(FBlob.data(), FBlob.size())), true};
  return {HexText(FBlob.data(), FBlob.size()), true};
}

TPdxDumpWriter::TValue TPdxDumpWriter::FieldValue(int32_t ARecord, TPdxRecord& AValues, int32_t AField) {
  AValues.StoredField(AField, FStored);
  const uint8_t* Raw = FStored.data();
  const auto Length = static_cast<int32_t>(FStored.size());
  if (std::all_of(FStored.begin(), FStored.end(), [](uint8_t B) { return B == 0; })) return {};
  const TPdxFieldInfo& Info = *FTable.FieldInfos(AField);
  const uint8_t Type = Info.TypeVal();
  if (IsBlob(Type)) return BlobFieldValue(ARecord, AField, Type);
  switch (Type) {
    case ftAlpha: return {FText.Utf8(UpToZero(Raw, FStored.size())), true};
    case ftShort: return {std::to_string(AValues.Field(AField)->AsShort())};
    case ftLong:
    case ftAutoInc: return {std::to_string(AValues.Field(AField)->AsInteger())};
    case ftNumber:
    case ftCurrency: {
      if (Length < 8) break;
      const double Value = DecodeDouble(Raw);
      return std::isfinite(Value) ? TValue{NumberText(Value)} : TValue{};
    }
    case ftDate: return {DateText(AValues.Field(AField)->AsInteger()), true};
    case ftTime: return {TimeText(AValues.Field(AField)->AsInteger()), true};
    case ftTimestamp:
      if (Length < 8) break;
      return {TimestampText(DecodeDouble(Raw)), true};
    case ftLogical: return {(Raw[0] & 0x7F) != 0 ? "true" : "false"};
    case ftBCD: {
      std::string Text;
      if (!BcdText(Raw, Info.FieldSize(), Text))
        return Problem(ARecord, AField, "not a BCD number: " + HexText(Raw, FStored.size()));
      return {Text};
    }
  }
  return {HexText(Raw, FStored.size()), true};
}

void TPdxDumpWriter::WriteJson(std::ostream& AOut) {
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
    Json.BeginObject().Key(u"name").String(Utf8ToText(FText.Utf8(Info.StoredName())));
    Json.Key(u"type").Number(Info.TypeVal()).Key(u"typeName").String(Info.TypeName());
    Json.Key(u"size").Number(FTable.FieldLength(I));
    if (Info.TypeVal() == ftBCD) Json.Key(u"decimals").Number(Info.FieldSize());
    Json.EndObject();
  }
  Json.EndArray().EndObject();
  AOut << TextToUtf8(Json.Result()) << "\n";
  for (int32_t Index = 0; TPdxRecord* Record = FTable.RecordInfo(Index); ++Index) {
    Json.Clear();
    Json.BeginArray();
    for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
      const TValue Value = FieldValue(Index, *Record, I);
      if (Value.Quoted) Json.String(Utf8ToText(Value.Text));
      else if (Value.Text.empty()) Json.Null();
      else Json.Json(Utf8ToText(Value.Text));
    }
    AOut << TextToUtf8(Json.EndArray().Result()) << "\n";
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

#include "tools/PdxDumpReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "core/Exceptions.h"
#include "paradox/PdxFieldTypes.h"
#include "paradox/PdxGraphic.h"
#include "tools/PdxDumpValues.h"

namespace {

std::string_view UpToZero(const uint8_t* ABytes, size_t ACount) {
  if (ACount == 0) return {};  // an empty value may have no bytes at all
  const auto* End = static_cast<const uint8_t*>(std::memchr(ABytes, 0, ACount));
  // The view points into ABytes and lives no longer than it. The bytes 41 42 00 43 give two
  // characters; without a zero byte the whole count is taken.
  return std::string_view(reinterpret_cast<const char*>(ABytes), End == nullptr ? ACount : End - ABytes);
}

uint16_t TextCodePage(const TPdxFile& ATable, const TPdxDumpOptions& AOptions) {
  // A code page of 0 or more in the options overrides the table's own; a negative one means that
  // none was given.
  return static_cast<uint16_t>(AOptions.CodePage >= 0 ? AOptions.CodePage : ATable.CodePage());
}

std::string AsciiLower(std::string AText) {
  for (char& C : AText)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return AText;
}

}  // namespace

std::vector<std::string> UniqueFieldNames(const std::vector<std::string>& AStored) {
  std::vector<std::string> Names;
  std::set<std::string> Taken;
  // For each name met again, the suffix to try next: a name once taken stays
  // taken, so those below it need no second look (a damaged table may name
  // thousands of fields alike).
  std::map<std::string, int> NextSuffix;
  for (size_t I = 0; I < AStored.size(); ++I) {
    const std::string Base = AStored[I].empty() ? "field" + std::to_string(I + 1) : AStored[I];
    std::string Name = Base;
    if (Taken.count(AsciiLower(Name)) > 0) {
      int& Suffix = NextSuffix.try_emplace(AsciiLower(Base), 2).first->second;
      do Name = Base + "_" + std::to_string(Suffix++);
      while (Taken.count(AsciiLower(Name)) > 0);
    }
    Taken.insert(AsciiLower(Name));
    Names.push_back(std::move(Name));
  }
  return Names;
}

TPdxValueReader::TPdxValueReader(TPdxFile& ATable, TPdxBlobFile* ABlobs, std::string ABlobProblem,
                                 const TPdxDumpOptions& AOptions, std::ostream& AErr)
    : FTable(ATable), FBlobs(ABlobs), FBlobProblem(std::move(ABlobProblem)), FOptions(AOptions), FErr(AErr),
      FText(TextCodePage(ATable, AOptions)), FStoredSize(ATable.StoredRecordSize()) {
  std::vector<std::string> Stored;
  for (int32_t I = 0; I < FTable.FieldCount(); ++I) Stored.push_back(FText.Utf8(FTable.FieldInfos(I)->StoredName()));
  FNames = UniqueFieldNames(Stored);
  for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
    const uint8_t TypeVal = FTable.FieldInfos(I)->TypeVal();
    const TPdxFieldTypeRow* Type = PdxFieldType(TypeVal);
    FLayouts.push_back({FTable.FieldOffset(I), FTable.FieldLength(I), TypeVal,
                        (Type != nullptr ? *Type : UnknownPdxFieldType).Storage, FTable.FieldInfos(I)->FieldSize()});
  }
  if (!FText.Known())
    FErr << "PdxDump: " << NoConversionFor(std::to_string(TextCodePage(ATable, AOptions)))
         << "; texts are read through the ANSI code page\n";
}

const TPdxValue& TPdxValueReader::Set(TPdxValueKind AKind, std::string AText) {
  FValue.Kind = AKind;
  FValue.Plain = false;
  FValue.InLine = false;
  FValue.Text.assign(AText);  // keeps the room made for earlier values
  return FValue;
}

const TPdxValue& TPdxValueReader::SetBytes(std::span<const uint8_t> ABytes) {
  FValue.Kind = TPdxValueKind::Bytes;
  FValue.Plain = false;
  FValue.InLine = false;
  FValue.Bytes = ABytes;
  return FValue;
}

void TPdxValueReader::Tell(int32_t ARecord, int32_t AField, const std::string& AWhat) {
  // Records count from 0 inside and from 1 in messages.
  FErr << "PdxDump: record " << ARecord + 1 << ", field " << FieldName(AField) << ": " << AWhat << "\n";
}

const TPdxValue& TPdxValueReader::Problem(int32_t ARecord, int32_t AField, const std::string& AWhy) {
  ++FProblems;
  Tell(ARecord, AField, AWhy);
  return Set(TPdxValueKind::Null);
}

const TPdxValue& TPdxValueReader::GraphicValue(int32_t ARecord, int32_t AField) {
  const std::span<const uint8_t> Image = PdxGraphicImage(FBlob);
  if (!Image.empty()) return SetBytes(Image);
  // Uses Tell and not Problem: the bytes are still written, so this does not count as a problem.
  Tell(ARecord, AField,
       "warning: the graphic's " + std::to_string(FBlob.size()) +
           " bytes do not hold an image of the length stored before it; written as stored");
  return SetBytes(FBlob);
}

// Memos as text up to a zero byte; formatted memos, binary blobs, graphics
// and OLE as their bytes. From the blob file, unless the record keeps the
// whole value or the blob file is not to be read.
const TPdxValue& TPdxValueReader::BlobValue(int32_t ARecord, int32_t AField, uint8_t ATypeVal) {
  const TPdxBlobReference Reference(FField.data(), static_cast<int32_t>(FField.size()));
  if (!FOptions.Blobs) {
    if (ATypeVal != ftMemoBlob) return SetBytes(FField);
    return Set(TPdxValueKind::Text,
               FText.Utf8(UpToZero(FField.data(), static_cast<size_t>(std::max(Reference.LeaderSize(), 0)))));
  }
  if (!Reference.Valid()) return Problem(ARecord, AField, "the field is too short to place a value in the blob file");
  if (FBlobs == nullptr && !Reference.InLeader()) return Problem(ARecord, AField, FBlobProblem);
  try {
    if (FBlobs != nullptr) FBlobs->Read(Reference, FBlob);
    else FBlob.assign(Reference.Leader(), Reference.Leader() + Reference.Length());
  } catch (const Exception& Error) {
    return Problem(ARecord, AField, TextToUtf8(Error.Message()));
  }
  if (ATypeVal == ftMemoBlob) return Set(TPdxValueKind::Text, FText.Utf8(UpToZero(FBlob.data(), FBlob.size())));
  if (ATypeVal == ftGraphic) return GraphicValue(ARecord, AField);
  return SetBytes(FBlob);
}

const TPdxValue& TPdxValueReader::Read(int32_t ARecord, const uint8_t* ABytes, int32_t AField, std::string* AInto) {
  FInto = &FValue.Text;
  const TLayout& Layout = FLayouts[static_cast<size_t>(AField)];
  const auto Length = static_cast<size_t>(Layout.Length);
  if (Layout.Offset + Layout.Length <= FStoredSize) {
    FField = std::span<const uint8_t>(ABytes + Layout.Offset, Length);
  } else {
    // What lies past the record's stored bytes reads as zeros.
    FCopy.assign(Length, 0);
    if (Layout.Offset < FStoredSize)
      std::memcpy(FCopy.data(), ABytes + Layout.Offset, static_cast<size_t>(FStoredSize - Layout.Offset));
    FField = FCopy;
  }
  const uint8_t* Raw = FField.data();
  if (std::all_of(FField.begin(), FField.end(), [](uint8_t B) { return B == 0; })) return Set(TPdxValueKind::Null);
  if (Layout.Storage == TPdxStorage::Blob) return BlobValue(ARecord, AField, Layout.TypeVal);
  // Integers are stored most significant byte first, the first byte's top
  // bit flipped; a field of another width than the type's gives its last
  // bytes, as the record's own decoding does.
  const auto Tail = [&](size_t AWidth) {
    uint32_t Bits = 0;
    for (size_t I = Length - std::min(Length, AWidth); I < Length; ++I) Bits = Bits << 8 | (I == 0 ? Raw[0] ^ 0x80u : Raw[I]);
    return Bits;
  };
  const auto Integer = [&]() -> int64_t { return static_cast<int32_t>(Tail(4)); };
  FValue.Text.clear();
  if (Layout.Storage == TPdxStorage::Text) {
    FText.AppendUtf8(UpToZero(Raw, Length), FValue.Text);
    return Made(TPdxValueKind::Text);
  }
  if (AInto != nullptr) FInto = AInto;
  std::string& Into = *FInto;
  switch (Layout.Storage) {
    case TPdxStorage::Integer16:
      FValue.Integer = static_cast<int16_t>(static_cast<uint16_t>(Tail(2)));
      if (FNumberTexts) AppendInteger(Into, FValue.Integer);
      return Made(TPdxValueKind::Integer);
    case TPdxStorage::Integer32:
      FValue.Integer = Integer();
      if (FNumberTexts) AppendInteger(Into, FValue.Integer);
      return Made(TPdxValueKind::Integer);
    case TPdxStorage::Float64: {
      if (Length < 8) break;
      FValue.Real = DecodeDouble(Raw);
      if (!std::isfinite(FValue.Real)) {
        FInto = &FValue.Text;
        return Set(TPdxValueKind::Null);
      }
      if (FNumberTexts) AppendNumber(Into, FValue.Real);
      return Made(TPdxValueKind::Real);
    }
    case TPdxStorage::Date:
      AppendDate(Into, Integer());
      return Made(TPdxValueKind::Text, true);
    case TPdxStorage::Time:
      AppendTime(Into, Integer());
      return Made(TPdxValueKind::Text, true);
    case TPdxStorage::Timestamp:
      if (Length < 8) break;
      AppendTimestamp(Into, DecodeDouble(Raw));
      return Made(TPdxValueKind::Text, true);
    case TPdxStorage::Logical:
      FValue.Integer = (Raw[0] & 0x7F) != 0 ? 1 : 0;
      if (FNumberTexts) Into += FValue.Integer != 0 ? "true" : "false";
      return Made(TPdxValueKind::Logical);
    case TPdxStorage::Decimal: {
      if (!AppendBcd(Into, Raw, Layout.Decimals)) {
        FInto = &FValue.Text;
        return Problem(ARecord, AField, "not a BCD number: " + HexText(Raw, Length));
      }
      return Made(TPdxValueKind::Decimal);
    }
    case TPdxStorage::Text:
    case TPdxStorage::Blob:
    case TPdxStorage::Bytes:
      break;
  }
  FInto = &FValue.Text;
  return SetBytes(FField);
}

#include "paradox/PdxFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/Conversions.h"
#include "core/Exceptions.h"
#include "platform/Locale.h"
#include "platform/Platform.h"

static_assert(std::endian::native == std::endian::little, "the table header is read as it lies in the file");

namespace {

// Type codes with a decoding of their own.
enum : uint8_t {
  ftAlpha = 1, ftDate = 2, ftShort = 3, ftLong = 4, ftCurrency = 5, ftNumber = 6,
  ftMemoBlob = 12, ftTime = 20, ftTimestamp = 21, ftAutoInc = 22,
};

constexpr long double MillisecondsPerDay = 86400000.0L;
constexpr long double DaysTo18991230 = 693594.0L;

int32_t RoundHalfUp(long double AValue) {
  const long double Rounded = std::floor(AValue + 0.5L);
  if (!(Rounded >= INT32_MIN && Rounded <= INT32_MAX)) throw ERangeError(u"Number out of range");
  return static_cast<int32_t>(Rounded);
}

int16_t CutTo16Bits(int32_t AValue) { return static_cast<int16_t>(static_cast<uint16_t>(AValue & 0xFFFF)); }

int32_t ParseInteger(const Text& AText) {
  int32_t Value;
  if (!TryStrToInt(AText, Value)) throw EConvertError(u"'" + AText + u"' is not a valid integer value");
  return Value;
}

// Reads what the stream holds, zero-filling the rest.
void ReadOrZero(TStream& AStream, uint8_t* ABuffer, int32_t ACount) {
  const int32_t Got = std::max(AStream.Read(ABuffer, ACount), 0);
  std::fill(ABuffer + Got, ABuffer + ACount, uint8_t{0});
}

}  // namespace

// ---- TPdxFieldInfo

Text TPdxFieldInfo::TypeName() const {
  switch (FTypeVal) {
    case 1: return u"Alpha";
    case 2: return u"Date";
    case 3: return u"Short";
    case 4: return u"Long";
    case 5: return u"Currency";
    case 6: return u"Number";
    case 9: return u"Logical";
    case 12: return u"MemoBlob";
    case 13: return u"BLOb";
    case 14: return u"FormattedBlob";
    case 15: return u"OLE";
    case 16: return u"Graphic";
    case 20: return u"Time";
    case 21: return u"Timestamp";
    case 22: return u"AutoInc";
    case 23: return u"BCD";
    case 24: return u"Bytes";
    default: return u"Unknown";
  }
}

// ---- TPdxField

bool TPdxField::IsEmpty() const {
  return std::all_of(FRaw.begin(), FRaw.end(), [](uint8_t B) { return B == 0; });
}

int32_t TPdxField::AsInteger() const {
  int32_t Value;
  std::memcpy(&Value, FRaw.data(), sizeof Value);
  return Value;
}

int16_t TPdxField::AsShort() const {
  int16_t Value;
  std::memcpy(&Value, FRaw.data(), sizeof Value);
  return Value;
}

double TPdxField::AsNumber() const {
  double Value;
  std::memcpy(&Value, FRaw.data(), sizeof Value);
  return Value;
}

Text TPdxField::AsString() const {
  Text Result;
  for (size_t I = 0; I < RawSize && FRaw[I] != 0; ++I) Result += static_cast<char16_t>(FRaw[I]);
  return Result;
}

double TPdxField::AsDateTime() const {
  const long double Milliseconds = AsNumber();
  const long double Days = std::floor(Milliseconds / MillisecondsPerDay);
  if (!(Days >= INT32_MIN && Days <= INT32_MAX)) return static_cast<double>(Milliseconds / MillisecondsPerDay - DaysTo18991230);
  const auto D = static_cast<int32_t>(Days);
  return static_cast<double>((Milliseconds - D * MillisecondsPerDay) / MillisecondsPerDay + (D - DaysTo18991230));
}

// ---- TPdxRecord

uint8_t TPdxRecord::Data(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= FParent->FStoredSize) return 0;
  return FParent->FRecordBytes[static_cast<size_t>(FIndex) * static_cast<size_t>(FParent->FStoredSize) +
                               static_cast<size_t>(AIndex)];
}

bool TPdxRecord::LoadField(int32_t AField) {
  if (!FField) FField = std::make_unique<TPdxField>();
  FField->Clear();
  if (AField < 0 || AField >= FParent->FieldCount()) return false;
  const TPdxFieldInfo& Info = *FParent->FFieldInfos[static_cast<size_t>(AField)];
  const int32_t Offset = FParent->FFieldOffsets[static_cast<size_t>(AField)];
  // A field reaching past the record's 16384 bytes reads zeros there.
  const int32_t Size = std::min<int32_t>(Info.FieldSize(), static_cast<int32_t>(TPdxField::RawSize));
  auto& Raw = FField->FRaw;
  for (int32_t I = 0; I < Size; ++I) Raw[static_cast<size_t>(I)] = Data(Offset + I);
  if (FField->IsEmpty()) return true;
  switch (Info.TypeVal()) {
    case ftNumber:
    case ftTimestamp:
      if ((Raw[0] & 0x80) != 0) Raw[0] &= 0x7F;
      else for (int32_t I = 0; I < Size; ++I) Raw[static_cast<size_t>(I)] = static_cast<uint8_t>(255 - Raw[static_cast<size_t>(I)]);
      break;
    case ftDate:
    case ftShort:
    case ftLong:
    case ftCurrency:
    case ftTime:
    case ftAutoInc:
      Raw[0] ^= 0x80;
      break;
    default:
      return true;
  }
  std::reverse(Raw.begin(), Raw.begin() + Size);
  return true;
}

TPdxField* TPdxRecord::Field(int32_t AField) { return LoadField(AField) ? FField.get() : nullptr; }

int TPdxRecord::LoadNamed(const Text& AName) {
  const int32_t Index = FParent->FieldIndex(AName);
  if (!LoadField(Index)) return -1;
  return FParent->FieldInfos(Index)->TypeVal();
}

Text TPdxRecord::FieldAsString(const Text& AName, const Text& ADefault) {
  try {
    switch (LoadNamed(AName)) {
      case ftAlpha:
      case ftMemoBlob: return FField->AsString();
      case ftShort: return IntToText(FField->AsShort());
      case ftLong: return IntToText(FField->AsInteger());
      case ftNumber: return FloatToStr(FField->AsNumber(), FormatSettings);
      case ftTimestamp: {
        const double Value = FField->AsDateTime();
        return FormatDateTime(FormatSettings.LongTimeFormat, Value, FormatSettings) + u" " +
               FormatDateTime(FormatSettings.ShortDateFormat, Value, FormatSettings);
      }
    }
  } catch (const Exception&) {
  }
  return ADefault;
}

double TPdxRecord::FieldAsNumber(const Text& AName, double ADefault) {
  double Value;
  switch (LoadNamed(AName)) {
    case ftAlpha:
    case ftMemoBlob: return TryStrToFloat(FField->AsString(), Value, FormatSettings) ? Value : ADefault;
    case ftShort: return FField->AsShort();
    case ftLong: return FField->AsInteger();
    case ftNumber: return FField->AsNumber();
    case ftTimestamp: return FField->AsDateTime();
  }
  return ADefault;
}

bool TPdxRecord::TryFieldAsInteger(const Text& AName, int32_t& AValue) {
  try {
    switch (LoadNamed(AName)) {
      case ftAlpha:
      case ftMemoBlob: AValue = ParseInteger(FField->AsString()); return true;
      case ftShort: AValue = FField->AsShort(); return true;
      case ftLong: AValue = FField->AsInteger(); return true;
      case ftNumber: AValue = RoundHalfUp(FField->AsNumber()); return true;
      case ftTimestamp: AValue = RoundHalfUp(FField->AsDateTime()); return true;
    }
  } catch (const Exception&) {
  }
  return false;
}

int32_t TPdxRecord::FieldAsInteger(const Text& AName, int32_t ADefault) {
  int32_t Value;
  return TryFieldAsInteger(AName, Value) ? Value : ADefault;
}

int16_t TPdxRecord::FieldAsShort(const Text& AName, int16_t ADefault) {
  int32_t Value;
  return TryFieldAsInteger(AName, Value) ? CutTo16Bits(Value) : ADefault;
}

double TPdxRecord::FieldAsDateTime(const Text& AName, double ADefault) {
  double Value;
  switch (LoadNamed(AName)) {
    case ftAlpha:
    case ftMemoBlob: return TryStrToDateTime(FField->AsString(), Value, FormatSettings) ? Value : ADefault;
    case ftShort: return FField->AsShort();
    case ftLong: return FField->AsInteger();
    case ftNumber: return FField->AsNumber();
    case ftTimestamp: return FField->AsDateTime();
  }
  return ADefault;
}

// ---- TPdxFile

TPdxFile::TPdxFile(const Text& AFilename) : FStream(platform::OpenFileForReading(AFilename)) {
  ReadOrZero(*FStream, reinterpret_cast<uint8_t*>(&FHeader), sizeof FHeader);
  const bool NewDescriptors = FHeader.FileVersionID >= 5 &&
                              (FHeader.FileType == 0 || FHeader.FileType == 2 || FHeader.FileType == 3 ||
                               FHeader.FileType == 5);
  FHeader.FldInfoPos = NewDescriptors ? 120 : 88;
  ReadFieldInfos();
  if (FHeader.NumRecords < 0) throw ERangeError(u"Range check error");
  ReadRecords();
}

TPdxFieldInfo* TPdxFile::FieldInfos(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < static_cast<int32_t>(FFieldInfos.size()) ? FFieldInfos[static_cast<size_t>(AIndex)].get()
                                                                          : nullptr;
}

int32_t TPdxFile::FieldIndex(const Text& AName) const {
  for (size_t I = 0; I < FFieldInfos.size(); ++I)
    if (platform::SameTextLocale(FFieldInfos[I]->Name(), AName)) return static_cast<int32_t>(I);
  return -1;
}

TPdxRecord* TPdxFile::RecordInfo(int32_t AIndex) {
  return AIndex >= 0 && AIndex < FNumRecordsRead ? &FRecords[static_cast<size_t>(AIndex)] : nullptr;
}

void TPdxFile::ReadFieldInfos() {
  if (FHeader.NumFields < 0) throw ERangeError(u"Range check error");
  const auto Count = static_cast<size_t>(FHeader.NumFields);
  std::vector<uint8_t> Descriptors(Count * 2);
  FStream->SetPosition(FHeader.FldInfoPos);
  if (Count > 0) ReadOrZero(*FStream, Descriptors.data(), static_cast<int32_t>(Descriptors.size()));
  int32_t Offset = 0;
  for (size_t I = 0; I < Count; ++I) {
    FFieldInfos.push_back(std::make_unique<TPdxFieldInfo>(Descriptors[2 * I], Descriptors[2 * I + 1]));
    FFieldOffsets.push_back(Offset);
    Offset += Descriptors[2 * I + 1];
  }
  ReadFieldNames();
}

// The name area: one byte, the table name up to its zero byte, then the
// field names in field order, each ending at a zero byte, runs of zero
// bytes between them. One pass gives every name, as rescanning the area from
// its start for each field would.
void TPdxFile::ReadFieldNames() {
  const size_t Count = FFieldInfos.size();
  if (Count == 0) return;
  FStream->SetPosition(FHeader.FldInfoPos + 6 * static_cast<int64_t>(Count) + 4);
  std::vector<uint8_t> Chunk(65536);
  size_t Filled = 0, At = 0;
  const auto Next = [&](uint8_t& AByte) {
    if (At == Filled) {
      const int32_t Got = FStream->Read(Chunk.data(), static_cast<int32_t>(Chunk.size()));
      if (Got <= 0) return false;
      Filled = static_cast<size_t>(Got);
      At = 0;
    }
    AByte = Chunk[At++];
    return true;
  };
  uint8_t Byte = 0;
  if (!Next(Byte)) return;  // the byte before the table name
  do {
    if (!Next(Byte)) return;
  } while (Byte != 0);
  for (size_t Field = 0; Field < Count; ++Field) {
    do {
      if (!Next(Byte)) return;
    } while (Byte == 0);
    std::string Name;
    bool More = true;
    while (More && Byte != 0) {
      Name += static_cast<char>(Byte);
      More = Next(Byte);
    }
    FFieldInfos[Field]->SetName(platform::AnsiToText(Name));
    if (!More) return;
  }
}

int32_t TPdxFile::ReadBlock(int32_t ABlock, std::vector<uint8_t>& ABuffer) {
  const int64_t BlockSize = int64_t{FHeader.MaxTableSize} * 1024;
  FStream->SetPosition(FHeader.HeaderSize + ABlock * BlockSize);
  std::fill(ABuffer.begin(), ABuffer.end(), uint8_t{0});
  for (int32_t Part = 0; Part < 3; ++Part) ReadOrZero(*FStream, ABuffer.data() + 2 * Part, 2);
  const int64_t Position = FStream->Position();
  const int64_t Remaining = std::max<int64_t>(FStream->Size() - Position, 0);
  const auto Count = static_cast<int32_t>(
      std::min<int64_t>({BlockSize, Remaining, int64_t{BlockBufferSize - BlockHeaderSize}}));
  if (Count > 0) ReadOrZero(*FStream, ABuffer.data() + BlockHeaderSize, Count);
  return BlockHeaderSize + std::max(Count, 0);
}

void TPdxFile::ReadRecords() {
  const int32_t RecordSize = FHeader.RecordSize;
  // A record keeps at most the 16384 bytes a record can have.
  FStoredSize = std::min(RecordSize, TPdxRecord::DataSize);
  std::vector<uint8_t> Buffer(BlockBufferSize);
  // Room for what the file can hold, so that a million records cost about
  // their own bytes: no more records than the header counts, nor than the
  // file's bytes and blocks give.
  const int64_t MostRecords = std::min<int64_t>(
      FHeader.NumRecords, FStream->Size() / std::max(RecordSize, 1) + FHeader.FileBlocks);
  FRecords.reserve(static_cast<size_t>(MostRecords));
  FRecordBytes.reserve(static_cast<size_t>(MostRecords) * static_cast<size_t>(FStoredSize));
  for (int32_t Block = 0; Block < FHeader.FileBlocks; ++Block) {
    const int32_t BytesRead = ReadBlock(Block, Buffer);
    int16_t LastOffset;
    std::memcpy(&LastOffset, Buffer.data() + 4, sizeof LastOffset);
    if (LastOffset < 0) continue;
    if (RecordSize == 0) throw Exception(u"EDivByZero", u"Division by zero");
    const int32_t InBlock = LastOffset / RecordSize + 1;
    for (int32_t Record = 0; Record < InBlock; ++Record) {
      // Records beyond the header's count have no place in the table.
      if (FNumRecordsRead >= FHeader.NumRecords) return;
      // A record that would start past the bytes read holds nothing of the
      // file: an offset too large for its block. The first record of a block
      // always counts, so a block past the file's end gives one of zeros.
      const int64_t Start = BlockHeaderSize + int64_t{Record} * RecordSize;
      if (Record > 0 && Start >= BytesRead) break;
      const size_t Old = FRecordBytes.size();
      FRecordBytes.resize(Old + static_cast<size_t>(FStoredSize), 0);
      // What lies past the block buffer reads as zeros.
      const int64_t Available = std::clamp<int64_t>(BlockBufferSize - Start, 0, FStoredSize);
      if (Available > 0) std::memcpy(FRecordBytes.data() + Old, Buffer.data() + Start, static_cast<size_t>(Available));
      FRecords.emplace_back(this, FNumRecordsRead++);
    }
  }
}

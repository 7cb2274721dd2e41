#include "paradox/PdxFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "core/Exceptions.h"
#include "paradox/PdxFieldTypes.h"
#include "platform/AnsiCodePage.h"
#include "platform/Files.h"
#include "platform/Locale.h"

static_assert(std::endian::native == std::endian::little, "the table header is read as it lies in the file");

namespace {

// Many small blocks are read through one window of this size.
constexpr int64_t WindowSize = 1 << 20;

// Reads what the stream holds, up to ACount bytes; the count read.
int32_t ReadUpTo(TStream& AStream, uint8_t* ABuffer, int32_t ACount) {
  int32_t Done = 0;
  while (Done < ACount) {
    const int32_t Got = AStream.Read(ABuffer + Done, ACount - Done);
    if (Got <= 0) break;
    Done += Got;
  }
  return Done;
}

// Reads what the stream holds, zero-filling the rest.
void ReadOrZero(TStream& AStream, uint8_t* ABuffer, int32_t ACount) {
  const int32_t Got = ReadUpTo(AStream, ABuffer, ACount);
  std::fill(ABuffer + Got, ABuffer + ACount, uint8_t{0});
}

// The blocks in file order through one window of the file, so that a table
// of many small blocks costs a few large reads. Nothing past the file's end
// is read or held.
class TBlockWindow {
 public:
  TBlockWindow(TStream& AStream, int64_t AFileSize, int64_t ABlockLength)
      : FStream(AStream), FFileSize(AFileSize),
        FBuffer(static_cast<size_t>(std::min(std::max(ABlockLength, std::min(WindowSize, AFileSize)), AFileSize))) {}

  // The bytes the file holds of [AStart, AStart + ALength); AGot of them.
  const uint8_t* Bytes(int64_t AStart, int32_t ALength, int32_t& AGot) {
    AGot = 0;
    if (AStart < 0 || AStart >= FFileSize) return nullptr;
    const int64_t Wanted = std::min<int64_t>(ALength, FFileSize - AStart);
    if (AStart < FStart || AStart + Wanted > FStart + FLength) {
      FStream.SetPosition(AStart);
      FStart = AStart;
      FLength = ReadUpTo(FStream, FBuffer.data(),
                         static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(FBuffer.size()), FFileSize - AStart)));
    }
    AGot = static_cast<int32_t>(std::clamp<int64_t>(FStart + FLength - AStart, 0, Wanted));
    return FBuffer.data() + (AStart - FStart);
  }

 private:
  TStream& FStream;
  int64_t FFileSize;
  std::vector<uint8_t> FBuffer;
  int64_t FStart = 0;
  int32_t FLength = 0;
};

// Real writers keep the table name in a zero-terminated area of fixed size,
// and the bytes after its zero may be the tail of an older, longer name.
// Where the file holds such an area (it ends in a zero byte and a name
// follows it), the field names begin right after it; elsewhere they are
// found by scanning past the table name and the zero bytes after it.
size_t TableNameAreaSize(uint8_t AFileVersionID) { return AFileVersionID >= 12 ? 261 : 79; }

bool HoldsTableNameArea(const std::vector<uint8_t>& AArea, size_t AGot) {
  const size_t Size = AArea.size() - 1;
  return AGot == AArea.size() && AArea[Size - 1] == 0 && AArea[Size] != 0;
}

}  // namespace

// ---- TPdxFieldInfo

Text TPdxFieldInfo::TypeName() const {
  const TPdxFieldTypeRow* Row = PdxFieldType(FTypeVal);
  return Text(Row != nullptr ? Row->Name : UnknownPdxFieldType.Name);
}

// ---- TPdxFile

TPdxFile::TPdxFile(const Text& AFilename, TPdxRecordReading AReading)
    : TPdxFile(platform::OpenFileForReading(AFilename), AReading) {}

TPdxFile::TPdxFile(std::unique_ptr<TStream> AStream, TPdxRecordReading AReading) : FStream(std::move(AStream)) {
  ReadOrZero(*FStream, reinterpret_cast<uint8_t*>(&FHeader), sizeof FHeader);
  const bool NewDescriptors = FHeader.FileVersionID >= 5 &&
                              (FHeader.FileType == 0 || FHeader.FileType == 2 || FHeader.FileType == 3 ||
                               FHeader.FileType == 5);
  FHeader.FldInfoPos = NewDescriptors ? 120 : 88;
  ReadFieldInfos();
  if (FHeader.NumRecords < 0) throw ERangeError(u"Range check error");
  // A record keeps at most the 16384 bytes a record can have.
  FStoredSize = std::min<int32_t>(FHeader.RecordSize, TPdxRecord::DataSize);
  if (AReading == TPdxRecordReading::Kept) ReadRecords();
}

uint16_t TPdxFile::CodePage() const { return FHeader.FldInfoPos == 120 ? FHeader.V2.DosCodePage : 0; }

// Tables with descriptors at 120 keep the key in the second field; older
// ones in the first.
bool TPdxFile::Encrypted() const {
  return FHeader.FldInfoPos == 120 ? FHeader.V2.Encryption2 != 0 : FHeader.Encryption1 != 0;
}

TPdxFieldInfo* TPdxFile::FieldInfos(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < static_cast<int32_t>(FFieldInfos.size()) ? FFieldInfos[static_cast<size_t>(AIndex)].get()
                                                                          : nullptr;
}

int32_t TPdxFile::FieldIndex(const Text& AName) const {
  // Callers mostly spell a name as the table does and ask for the same field
  // again or for the next one: a single comparison finds those.
  const size_t Count = FFieldInfos.size();
  const auto SpelledAs = [&](size_t AIndex) {
    const Text& Name = FFieldInfos[AIndex]->Name();
    return Name.size() == AName.size() && std::memcmp(Name.data(), AName.data(), Name.size() * sizeof(char16_t)) == 0;
  };
  for (const size_t Guess : {FLastFound + 1 < Count ? FLastFound + 1 : 0, FLastFound}) {
    if (Guess < Count && SpelledAs(Guess)) {
      FLastFound = Guess;
      int32_t& Found = FIndexOfOwnName[Guess];
      if (Found == kUnknownIndex) Found = ScanForField(AName);
      return Found;
    }
  }
  const int32_t Found = ScanForField(AName);
  if (Found >= 0) FLastFound = static_cast<size_t>(Found);
  return Found;
}

int32_t TPdxFile::ScanForField(const Text& AName) const {
  for (size_t I = 0; I < FFieldInfos.size(); ++I) {
    const Text& Name = FFieldInfos[I]->Name();
    if (Name == AName || platform::SameTextLocale(Name, AName)) return static_cast<int32_t>(I);
  }
  return -1;
}

TPdxRecord* TPdxFile::RecordInfo(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= FNumRecordsRead) return nullptr;
  if (static_cast<size_t>(AIndex) < FRecords.size()) return &FRecords[static_cast<size_t>(AIndex)];
  std::unique_ptr<TPdxRecord>& Zeros = FZeroRecords[AIndex];
  if (!Zeros) Zeros = std::make_unique<TPdxRecord>(this);
  return Zeros.get();
}

const TPdxFile::TFieldLayout* TPdxFile::LayoutOf(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < static_cast<int32_t>(FFieldLayouts.size()) ? &FFieldLayouts[static_cast<size_t>(AIndex)]
                                                                            : nullptr;
}

int32_t TPdxFile::FieldOffset(int32_t AIndex) const {
  const TFieldLayout* Layout = LayoutOf(AIndex);
  return Layout != nullptr ? Layout->Offset : 0;
}

int32_t TPdxFile::FieldLength(int32_t AIndex) const {
  const TFieldLayout* Layout = LayoutOf(AIndex);
  return Layout != nullptr ? Layout->Length : 0;
}

const uint8_t* TPdxFile::RecordBytes(const TPdxRecord* ARecord) const {
  const std::less<const TPdxRecord*> Before;
  if (FRecords.empty() || Before(ARecord, FRecords.data()) || !Before(ARecord, FRecords.data() + FRecords.size()))
    return nullptr;
  return FRecordBytes.data() + (ARecord - FRecords.data()) * FStoredSize;
}

void TPdxFile::ReadFieldInfos() {
  if (FHeader.NumFields < 0) throw ERangeError(u"Range check error");
  const auto Count = static_cast<size_t>(FHeader.NumFields);
  std::vector<uint8_t> Descriptors(Count * 2);
  FStream->SetPosition(FHeader.FldInfoPos);
  if (Count > 0) ReadOrZero(*FStream, Descriptors.data(), static_cast<int32_t>(Descriptors.size()));
  FFieldInfos.reserve(Count);
  FFieldLayouts.reserve(Count);
  FIndexOfOwnName.assign(Count, kUnknownIndex);
  int32_t Offset = 0;
  for (size_t I = 0; I < Count; ++I) {
    const uint8_t Type = Descriptors[2 * I], Size = Descriptors[2 * I + 1];
    FFieldInfos.push_back(std::make_unique<TPdxFieldInfo>(Type, Size));
    const int32_t Length = Type == ftBCD ? PdxBCDLength : Size;
    FFieldLayouts.push_back({Offset, Length, Type});
    Offset += Length;
  }
  ReadFieldNames();
}

// The name area: the table name, then the field names in field order, each
// ending at a zero byte, runs of zero bytes between them. One buffered pass
// gives every name, as rescanning the area from its start for each field
// would.
void TPdxFile::ReadFieldNames() {
  const size_t Count = FFieldInfos.size();
  if (Count == 0) return;
  const int64_t NameStart = FHeader.FldInfoPos + 6 * static_cast<int64_t>(Count) + 4;
  std::vector<uint8_t> Area(TableNameAreaSize(FHeader.FileVersionID) + 1);
  FStream->SetPosition(NameStart);
  const bool Fixed = HoldsTableNameArea(Area, static_cast<size_t>(ReadUpTo(*FStream, Area.data(), static_cast<int32_t>(Area.size()))));

  std::vector<uint8_t> Chunk(static_cast<size_t>(std::clamp<int64_t>(FStream->Size() - NameStart, 1, 65536)));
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
  if (Fixed) {
    FStream->SetPosition(NameStart + static_cast<int64_t>(Area.size()) - 1);
  } else {
    FStream->SetPosition(NameStart);
    if (!Next(Byte)) return;  // the table name's first byte
    do {
      if (!Next(Byte)) return;
    } while (Byte != 0);
  }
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
    Text Decoded = platform::AnsiToText(Name);
    FFieldInfos[Field]->SetName(std::move(Name), std::move(Decoded));
    if (!More) return;
  }
}

// The records through one cursor, each record's stored bytes kept; memory
// follows what the file holds, never a count in its header: the records that
// hold no byte of the file (blocks past its end) come last, and are made when
// first asked for.
void TPdxFile::ReadRecords() {
  const int32_t RecordSize = FHeader.RecordSize;
  const int64_t BlockSize = int64_t{FHeader.MaxTableSize} * 1024;
  const int64_t FileSize = FStream->Size();
  const int64_t BlocksInFile =
      BlockSize == 0 || FileSize <= FHeader.HeaderSize
          ? 0
          : std::min<int64_t>(FHeader.FileBlocks, (FileSize - FHeader.HeaderSize + BlockSize - 1) / BlockSize);
  const auto MostStored = static_cast<size_t>(
      std::min<int64_t>(FHeader.NumRecords, FileSize / std::max(RecordSize, 1) + BlocksInFile));
  FRecords.reserve(MostStored);
  FRecordBytes.reserve(MostStored * static_cast<size_t>(FStoredSize));
  TPdxRecordCursor Cursor(*this);
  while (const uint8_t* Bytes = Cursor.Next()) {
    FRecordBytes.insert(FRecordBytes.end(), Bytes, Bytes + FStoredSize);
    FRecords.emplace_back(this);
  }
  FNumRecordsRead = static_cast<int32_t>(FRecords.size()) + Cursor.RecordsPastTheEnd();
}

// ---- TPdxRecordCursor

class TPdxRecordCursor::TWindow : public TBlockWindow {
  using TBlockWindow::TBlockWindow;
};

TPdxRecordCursor::TPdxRecordCursor(TPdxFile& ATable) : FTable(ATable) {
  const int64_t BlockLength = TPdxFile::BlockHeaderSize + int64_t{ATable.FHeader.MaxTableSize} * 1024;
  FWindow = std::make_unique<TWindow>(*ATable.FStream, ATable.FStream->Size(), BlockLength);
}

TPdxRecordCursor::~TPdxRecordCursor() = default;

// Blocks in file order, each read whole, whatever its size: the 6-byte block
// header and the block's size in bytes after it. A block past the file's end
// and every later one would read as zeros, one record each: they are
// counted, not given.
bool TPdxRecordCursor::NextBlock() {
  const TPdxFileHeaderRecord& Header = FTable.FHeader;
  const int32_t RecordSize = Header.RecordSize;
  const int64_t BlockSize = int64_t{Header.MaxTableSize} * 1024;
  const int64_t FileSize = FTable.FStream->Size();
  while (++FBlock < Header.FileBlocks) {
    const int64_t BlockStart = Header.HeaderSize + FBlock * BlockSize;
    if (BlockStart >= FileSize) {
      if (RecordSize == 0) throw Exception(u"EDivByZero", u"Division by zero");
      FPastTheEnd = static_cast<int32_t>(
          std::min<int64_t>(Header.FileBlocks - FBlock, int64_t{Header.NumRecords} - FRead));
      FRead += FPastTheEnd;
      return false;
    }
    FBytes = FWindow->Bytes(BlockStart, static_cast<int32_t>(TPdxFile::BlockHeaderSize + BlockSize), FGot);
    uint8_t BlockHeader[TPdxFile::BlockHeaderSize] = {};
    std::memcpy(BlockHeader, FBytes, static_cast<size_t>(std::min(FGot, TPdxFile::BlockHeaderSize)));
    int16_t LastOffset;
    std::memcpy(&LastOffset, BlockHeader + 4, sizeof LastOffset);
    if (LastOffset < 0) continue;
    if (RecordSize == 0) throw Exception(u"EDivByZero", u"Division by zero");
    FInBlock = LastOffset / RecordSize + 1;
    FRecord = 0;
    return true;
  }
  return false;
}

const uint8_t* TPdxRecordCursor::Next() {
  const int32_t RecordSize = FTable.FHeader.RecordSize;
  const int32_t StoredSize = FTable.FStoredSize;
  while (!FDone) {
    if (FRecord >= FInBlock && !NextBlock()) break;
    // Records beyond the header's count have no place in the table.
    if (FRead >= FTable.FHeader.NumRecords) break;
    // A record that would start past the block's bytes holds nothing of the
    // file: an offset too large for its block. The first record of a block
    // always counts.
    const int64_t Start = TPdxFile::BlockHeaderSize + int64_t{FRecord} * RecordSize;
    if (FRecord > 0 && Start >= std::max(FGot, TPdxFile::BlockHeaderSize)) {
      FRecord = FInBlock;
      continue;
    }
    ++FRecord;
    ++FRead;
    const int64_t Available = std::clamp<int64_t>(FGot - Start, 0, StoredSize);
    // Only a block the file cuts short within its header has a record with
    // no byte of the file; no block follows it.
    if (Available == 0) {
      ++FPastTheEnd;
      continue;
    }
    if (Available == StoredSize) return FBytes + Start;
    FPartial.assign(static_cast<size_t>(StoredSize), 0);
    std::memcpy(FPartial.data(), FBytes + Start, static_cast<size_t>(Available));
    return FPartial.data();
  }
  FDone = true;
  return nullptr;
}

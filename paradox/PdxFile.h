#pragma once
// Paradox table files, read straight from disk: the header, the field
// descriptors and names, and every record of every data block in file order,
// held in memory, or handed out a block at a time by a TPdxRecordCursor and
// not kept. Read-only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Stream.h"
#include "core/Text.h"

#pragma pack(push, 1)
// The first 630 bytes of a table file, little-endian.
struct TPdxFileHeaderRecord {
  uint16_t RecordSize;
  uint16_t HeaderSize;
  uint8_t FileType;
  uint8_t MaxTableSize;  // block size in KiB
  int32_t NumRecords;
  uint16_t NextBlock;
  uint16_t FileBlocks;
  uint16_t FirstBlock;
  uint16_t LastBlock;
  uint16_t Unknown12x13;
  uint8_t ModifiedFlags1;
  uint8_t IndexFieldNumber;
  int32_t FDummyInt1;
  int32_t FDummyInt2;
  uint8_t Unknown1Ex20[3];
  int16_t NumFields;
  int16_t PrimaryKeyFields;
  int32_t Encryption1;
  uint8_t SortOrder;
  uint8_t ModifiedFlags2;
  uint8_t Unknown2Bx2C[2];
  uint8_t ChangeCount1;
  uint8_t ChangeCount2;
  uint8_t Unknown2F;
  int32_t FDummyInt3;
  int32_t FldInfoPos;  // replaced by the descriptor position, 88 or 120
  uint8_t WriteProtected;
  uint8_t FileVersionID;
  uint16_t MaxBlocks;
  uint8_t Unknown3C;
  uint8_t AuxPasswords;
  uint8_t Unknown3Ex3F[2];
  int32_t FDummyInt4;
  int32_t FDummyInt5;
  uint8_t Unknown48;
  int32_t AutoIncVal;
  uint8_t Unknown4Dx4E[2];
  uint8_t IndexUpdateRequired;
  uint8_t Unknown50x54[5];
  uint8_t RefIntegrity;
  uint8_t Unknown56x57[2];
  union {
    uint8_t FieldInfo35[542];
    struct {
      int16_t FileVerID2;
      int16_t FileVerID3;
      int32_t Encryption2;
      int32_t FileUpdateTime;
      uint16_t HiFieldID;
      uint16_t HiFieldIDinfo;
      int16_t SometimesNumFields;
      uint16_t DosCodePage;
      uint8_t Unknown6Cx6F[4];
      int16_t ChangeCount4;
      uint8_t Unknown72x77[6];
      uint8_t FieldInfo[510];
    } V2;
  };
};
#pragma pack(pop)
static_assert(sizeof(TPdxFileHeaderRecord) == 630);

class TPdxFile;
class TPdxRecordCursor;

// Whether a table's records are read while it opens and kept (RecordInfo),
// or left to a TPdxRecordCursor, which reads them a block at a time.
enum class TPdxRecordReading { Kept, Streamed };

// One field's type code, size and name.
class TPdxFieldInfo {
 public:
  TPdxFieldInfo(uint8_t ATypeVal, uint8_t AFieldSize) : FTypeVal(ATypeVal), FFieldSize(AFieldSize) {}
  uint8_t TypeVal() const { return FTypeVal; }
  uint8_t FieldSize() const { return FFieldSize; }
  const Text& Name() const { return FName; }
  // The name's bytes as the table keeps them, in the table's code page.
  const std::string& StoredName() const { return FStoredName; }
  // "Alpha", "Long", ... or "Unknown".
  Text TypeName() const;

 private:
  friend class TPdxFile;  // names are read once, when the table opens
  void SetName(std::string AStored, Text AName) {
    FStoredName = std::move(AStored);
    FName = std::move(AName);
  }

  uint8_t FTypeVal;
  uint8_t FFieldSize;
  Text FName;
  std::string FStoredName;
};

// The value buffer of a record: one field's decoded bytes; every view reads
// zeros past them. A field that needs no decoding and lies wholly in the
// record is looked at where the table keeps it; any other field is copied
// in, in place for up to 8 bytes (every decoded type of a sound table).
class TPdxField {
 public:
  bool IsEmpty() const;
  int32_t AsInteger() const;
  int16_t AsShort() const;
  double AsNumber() const;
  // The bytes up to the first zero byte, each widened to one code unit.
  Text AsString() const;
  // The millisecond count in the number view as a date-time value.
  double AsDateTime() const;

 private:
  friend class TPdxRecord;
  static constexpr size_t InlineSize = 8;

  void Clear() {
    FSize = 0;
    FStored = nullptr;
  }
  // Room for ASize loaded bytes, which the caller then fills.
  uint8_t* Load(size_t ASize);
  // The field is the ASize bytes at AStored, which outlive the buffer's use.
  void Refer(const uint8_t* AStored, size_t ASize) {
    FStored = AStored;
    FSize = static_cast<uint16_t>(ASize);
  }
  const uint8_t* Bytes() const { return FStored != nullptr ? FStored : FHeap ? FHeap.get() : FInline; }
  // The first sizeof(T) bytes of the view, zeros past the loaded ones.
  template <typename T>
  T View() const;

  const uint8_t* FStored = nullptr;  // the table's bytes of the field, when referred to
  std::unique_ptr<uint8_t[]> FHeap;  // a field longer than InlineSize was loaded
  uint8_t FInline[InlineSize]{};
  uint16_t FSize = 0;                // bytes loaded
  uint16_t FCapacity = InlineSize;
};

// One stored record. Its bytes are kept by the table; the record holds its
// table and its value buffer only.
class TPdxRecord {
 public:
  static constexpr int32_t DataSize = 16384;

  explicit TPdxRecord(const TPdxFile* AParent) : FParent(AParent) {}

  // Byte AIndex of the record; zero past the record's size.
  uint8_t Data(int32_t AIndex) const;
  // Loads field AField into the record's one value buffer and returns it;
  // null when AField is not a field index.
  TPdxField* Field(int32_t AField);
  // Field AField's bytes as stored, undecoded, zeros past the record's
  // stored bytes; false (and no bytes) when AField is not a field index.
  bool StoredField(int32_t AField, std::vector<uint8_t>& ABytes) const;

  // Field AName converted by its type, or ADefault (no such field, a type
  // not converted, a value that does not convert).
  Text FieldAsString(const Text& AName, const Text& ADefault);
  double FieldAsNumber(const Text& AName, double ADefault);
  int32_t FieldAsInteger(const Text& AName, int32_t ADefault);
  int16_t FieldAsShort(const Text& AName, int16_t ADefault);
  double FieldAsDateTime(const Text& AName, double ADefault);

 private:
  bool LoadField(int32_t AField);
  // The integer of FieldAsInteger; false where that gives its default.
  bool TryFieldAsInteger(const Text& AName, int32_t& AValue);
  // Loads the named field; its type code, or -1 when there is no such field.
  int LoadNamed(const Text& AName);

  const TPdxFile* FParent;
  TPdxField FField;
};

class TPdxFile {
 public:
  // Opens the file (others may read it, not write it) and reads it whole,
  // or, Streamed, its header and fields only. Raises the open error,
  // ERangeError for negative counts, EDivByZero for records of size 0 (when
  // streamed, from the cursor).
  explicit TPdxFile(const Text& AFilename, TPdxRecordReading AReading = TPdxRecordReading::Kept);
  // The same, from a stream the table then owns.
  explicit TPdxFile(std::unique_ptr<TStream> AStream, TPdxRecordReading AReading = TPdxRecordReading::Kept);
  virtual ~TPdxFile() = default;
  TPdxFile(const TPdxFile&) = delete;
  TPdxFile& operator=(const TPdxFile&) = delete;

  int32_t FieldCount() const { return FHeader.NumFields; }
  int32_t RecordCount() const { return FHeader.NumRecords; }
  TPdxFileHeaderRecord Header() const { return FHeader; }
  // The code page the header names for the table's texts; 0 when it names
  // none (older headers have no place for it).
  uint16_t CodePage() const;
  // Null out of range.
  TPdxFieldInfo* FieldInfos(int32_t AIndex) const;
  // The first field whose name equals AName ignoring case, or -1.
  int32_t FieldIndex(const Text& AName) const;
  // The record in reading order, or null (always, when streamed).
  TPdxRecord* RecordInfo(int32_t AIndex);
  // Of the records kept: those, from the first on, that hold bytes of the
  // file; those after them (blocks the header counts past the file's end)
  // read as zeros.
  int32_t StoredRecordCount() const { return static_cast<int32_t>(FRecords.size()); }
  // The records kept: StoredRecordCount() and those read as zeros.
  int32_t RecordsRead() const { return FNumRecordsRead; }
  // The bytes a record keeps of the file (at most TPdxRecord::DataSize).
  int32_t StoredRecordSize() const { return FStoredSize; }
  // The header marks the table as encrypted (a password protects it).
  bool Encrypted() const;
  // Where field AIndex lies in a record and how many bytes it takes there
  // (a BCD field takes 17, whatever its size byte says); 0 out of range.
  int32_t FieldOffset(int32_t AIndex) const;
  int32_t FieldLength(int32_t AIndex) const;

 private:
  friend class TPdxRecord;
  friend class TPdxRecordCursor;
  static constexpr int32_t BlockHeaderSize = 6;

  // Where a field lies in a record, with its type code.
  struct TFieldLayout {
    int32_t Offset;
    int32_t Length;
    uint8_t TypeVal;
  };

  // Null out of range.
  const TFieldLayout* LayoutOf(int32_t AIndex) const;
  // The first field whose name equals AName ignoring case, or -1, by
  // comparing every name.
  int32_t ScanForField(const Text& AName) const;
  void ReadFieldInfos();
  void ReadFieldNames();
  void ReadRecords();
  // The stored bytes of a record, null when none of it lies in the file.
  const uint8_t* RecordBytes(const TPdxRecord* ARecord) const;

  TPdxFileHeaderRecord FHeader{};
  std::unique_ptr<TStream> FStream;
  std::vector<std::unique_ptr<TPdxFieldInfo>> FFieldInfos;
  std::vector<TFieldLayout> FFieldLayouts;
  // Lookups by name: the field last found, and for each field what a lookup
  // of its own name gives (kUnknownIndex until asked). Names never change
  // once read.
  static constexpr int32_t kUnknownIndex = -2;
  mutable size_t FLastFound = 0;
  mutable std::vector<int32_t> FIndexOfOwnName;
  // The records up to the last one that holds bytes of the file, and their
  // bytes, FStoredSize each; the records after them read as zeros and are
  // made when first asked for.
  std::vector<TPdxRecord> FRecords;
  std::vector<uint8_t> FRecordBytes;
  std::map<int32_t, std::unique_ptr<TPdxRecord>> FZeroRecords;
  int32_t FStoredSize = 0;
  int32_t FNumRecordsRead = 0;
};

// A table's records in the order RecordInfo gives them, read a block at a
// time through one window of the file, so that memory stays the same
// whatever the table's size. For a table opened Streamed; one cursor at a
// time, as it moves the table's stream.
class TPdxRecordCursor {
 public:
  explicit TPdxRecordCursor(TPdxFile& ATable);
  ~TPdxRecordCursor();
  TPdxRecordCursor(const TPdxRecordCursor&) = delete;
  TPdxRecordCursor& operator=(const TPdxRecordCursor&) = delete;

  // The next record that holds bytes of the file: its StoredRecordSize()
  // bytes, zeros past those the file holds, valid until the next call; null
  // after the last. Raises EDivByZero for records of size 0.
  const uint8_t* Next();
  // The records the header's blocks count past the file's end (records a
  // kept table reads as zeros), known once Next has given null.
  int32_t RecordsPastTheEnd() const { return FPastTheEnd; }
  // The records Next has given.
  int32_t RecordsGiven() const { return FRead - FPastTheEnd; }

 private:
  class TWindow;

  // Moves to the next block that has records; false after the last block.
  bool NextBlock();

  TPdxFile& FTable;
  std::unique_ptr<TWindow> FWindow;
  std::vector<uint8_t> FPartial;  // a record the file cuts short, zero-filled
  int32_t FBlock = -1;            // the block being read
  const uint8_t* FBytes = nullptr;
  int32_t FGot = 0;               // bytes of it in the file
  int32_t FInBlock = 0;           // records the block's header counts
  int32_t FRecord = 0;            // the next record of the block
  int32_t FRead = 0;              // records given, or counted past the end
  int32_t FPastTheEnd = 0;
  bool FDone = false;
};

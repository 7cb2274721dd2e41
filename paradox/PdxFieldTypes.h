#pragma once
// The type codes of Paradox fields, as a field descriptor's first byte holds
// them, and one table of what each type is: its name, how its bytes are
// stored, and the column a database gets for it.
#include <cstdint>
#include <span>
#include <string_view>

enum TPdxFieldType : uint8_t {
  ftAlpha = 1,
  ftDate = 2,
  ftShort = 3,
  ftLong = 4,
  ftCurrency = 5,
  ftNumber = 6,
  ftLogical = 9,
  ftMemoBlob = 12,
  ftBLOb = 13,
  ftFormattedBlob = 14,
  ftOLE = 15,
  ftGraphic = 16,
  ftTime = 20,
  ftTimestamp = 21,
  ftAutoInc = 22,
  ftBCD = 23,
  ftBytes = 24,
};

// Memos, formatted memos, binary, OLE and graphic blobs: fields whose value
// lives in the blob file beside the table, bar what the record keeps.
constexpr bool IsBlobType(uint8_t ATypeVal) { return ATypeVal >= ftMemoBlob && ATypeVal <= ftGraphic; }

// A BCD field takes this many bytes of a record; its size byte holds its
// decimals.
constexpr int32_t PdxBCDLength = 17;

// How a field's value is stored in the record (a blob: in the blob file,
// bar what the record keeps).
enum class TPdxStorage {
  Text,       // bytes in the table's code page, up to a zero byte
  Integer16,  // big-endian, the top bit flipped
  Integer32,  // the same in four bytes
  Date,       // an Integer32 of days, 0001-01-01 day 1
  Time,       // an Integer32 of milliseconds since midnight
  Float64,    // a double, big-endian, its sign bit flipped
  Timestamp,  // a Float64 of milliseconds
  Logical,
  Decimal,    // BCD
  Blob,
  Bytes,
};

struct TPdxFieldTypeRow {
  TPdxFieldType Code;
  std::u16string_view Name;
  TPdxStorage Storage;
  // The column PdxDump gives the field in SQLite and in PostgreSQL; a BCD
  // column there is NUMERIC(32,decimals), which NUMERIC stands for here.
  std::string_view SqliteColumn;
  std::string_view PostgresColumn;
};

// Every type, in the order of their codes.
std::span<const TPdxFieldTypeRow> PdxFieldTypes();
// The row of a code; null for a code no type has.
const TPdxFieldTypeRow* PdxFieldType(uint8_t ACode);
// What a field of an unknown code is taken as: its bytes.
extern const TPdxFieldTypeRow UnknownPdxFieldType;

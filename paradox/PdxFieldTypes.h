#pragma once
// The type codes of Paradox fields, as a field descriptor's first byte holds
// them.
#include <cstdint>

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

/*
 * Keeps one constant row per field type code and finds rows by code. Compile-time checks hold the
 * table to the header's enum and IsBlobType. A failed lookup gives null, for which
 * TPdxFieldInfo::TypeName falls back on UnknownPdxFieldType.
 */
#include "paradox/PdxFieldTypes.h"

#include <array>

namespace {

using enum TPdxStorage;

// A row too few leaves a zeroed last row, whose code 0 fails InCodeOrder.
constexpr std::array<TPdxFieldTypeRow, 17> Rows = {{
    {ftAlpha, u"Alpha", Text, "TEXT", "TEXT"},
    {ftDate, u"Date", Date, "TEXT", "DATE"},
    {ftShort, u"Short", Integer16, "INTEGER", "SMALLINT"},
    {ftLong, u"Long", Integer32, "INTEGER", "INTEGER"},
    {ftCurrency, u"Currency", Float64, "REAL", "DOUBLE PRECISION"},
    {ftNumber, u"Number", Float64, "REAL", "DOUBLE PRECISION"},
    {ftLogical, u"Logical", Logical, "BOOLEAN", "BOOLEAN"},
    // A memo's text; a byte the code page does not map takes four characters.
    {ftMemoBlob, u"MemoBlob", Blob, "TEXT", "TEXT"},
    {ftBLOb, u"BLOb", Blob, "BLOB", "BYTEA"},
    {ftFormattedBlob, u"FormattedBlob", Blob, "BLOB", "BYTEA"},
    {ftOLE, u"OLE", Blob, "BLOB", "BYTEA"},
    {ftGraphic, u"Graphic", Blob, "BLOB", "BYTEA"},
    {ftTime, u"Time", Time, "TEXT", "TIME"},
    {ftTimestamp, u"Timestamp", Timestamp, "TEXT", "TIMESTAMP"},
    {ftAutoInc, u"AutoInc", Integer32, "INTEGER", "INTEGER"},
    // The exact decimal: a column of numeric affinity would make it a float.
    {ftBCD, u"BCD", Decimal, "TEXT", "NUMERIC"},
    {ftBytes, u"Bytes", Bytes, "BLOB", "BYTEA"},
}};

// Strictly rising, so a code entered twice fails too.
constexpr bool InCodeOrder() {
  for (size_t I = 1; I < Rows.size(); ++I)
    if (Rows[I - 1].Code >= Rows[I].Code) return false;
  return true;
}
static_assert(InCodeOrder(), "the types in the order of their codes");

// Fails both ways: Blob storage on a code outside 12 to 16, or other storage within it.
constexpr bool BlobsAlike() {
  for (const TPdxFieldTypeRow& Row : Rows)
    if ((Row.Storage == Blob) != IsBlobType(Row.Code)) return false;
  return true;
}
static_assert(BlobsAlike(), "the blob types are the ones stored in the blob file");

}  // namespace

// Kept out of Rows, so PdxFieldType(0) gives null, not this row.
const TPdxFieldTypeRow UnknownPdxFieldType = {TPdxFieldType{0}, u"Unknown", Bytes, "BLOB", "BYTEA"};

std::span<const TPdxFieldTypeRow> PdxFieldTypes() { return Rows; }

const TPdxFieldTypeRow* PdxFieldType(uint8_t ACode) {
  // Codes have gaps, so they cannot index Rows: code 9 sits at index 6.
  for (const TPdxFieldTypeRow& Row : Rows)
    if (Row.Code == ACode) return &Row;
  return nullptr;
}

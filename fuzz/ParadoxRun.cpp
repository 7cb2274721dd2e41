#include "fuzz/ParadoxRun.h"

#include <algorithm>
#include <ostream>

#include "core/Conversions.h"
#include "core/Exceptions.h"
#include "core/MemoryStream.h"
#include "paradox/PdxBlobFile.h"
#include "paradox/PdxFieldTypes.h"
#include "paradox/PdxFile.h"
#include "tools/PdxDumpWriter.h"

namespace {

// A header may claim 65535 records of 32767 fields, and name lookups walk the
// fields: the budget keeps every input short.
constexpr int64_t Budget = int64_t{1} << 16;

std::unique_ptr<TMemoryStream> StreamOf(std::string_view ABytes) {
  auto Stream = std::make_unique<TMemoryStream>();
  Stream->Write(ABytes.data(), static_cast<int32_t>(ABytes.size()));
  Stream->SetPosition(0);
  return Stream;
}

void ReadBlob(TPdxRecord& ARecord, int32_t AField, TPdxBlobFile* ABlobs, int64_t& ASpent) {
  std::vector<uint8_t> Stored, Value;
  ARecord.StoredField(AField, Stored);
  const TPdxBlobReference Reference(Stored.data(), static_cast<int32_t>(Stored.size()));
  if (ABlobs == nullptr) return;
  try {
    ABlobs->Read(Reference, Value);
    ASpent += static_cast<int64_t>(Value.size()) / 64;
  } catch (const Exception&) {
    // A damaged blob file is an answer for that value.
  }
}

void ReadEveryField(TPdxFile& ATable, TPdxBlobFile* ABlobs) {
  int64_t Spent = 0;
  for (int32_t Index = 0; TPdxRecord* Record = ATable.RecordInfo(Index); ++Index) {
    Spent += 16;
    if (Spent > Budget) return;
    for (int32_t Field = 0; Field < ATable.FieldCount(); ++Field) {
      Spent += 8 + 5 * int64_t{Field};
      if (Spent > Budget) return;
      const TPdxFieldInfo* Info = ATable.FieldInfos(Field);
      Info->TypeName();
      if (const TPdxField* Value = Record->Field(Field)) {
        Value->IsEmpty();
        Value->AsInteger();
        Value->AsShort();
        Value->AsNumber();
        Value->AsString();
        Value->AsDateTime();
      }
      if (IsBlobType(Info->TypeVal())) ReadBlob(*Record, Field, ABlobs, Spent);
      const Text& Name = Info->Name();
      Record->FieldAsString(Name, u"");
      Record->FieldAsNumber(Name, 0);
      Record->FieldAsInteger(Name, 0);
      Record->FieldAsShort(Name, 0);
      Record->FieldAsDateTime(Name, 0);
    }
    Record->Data(Index);
    Record->Field(-1);
  }
}

// PdxDump's whole output, thrown away, for a table whose every value fits
// the budget: any value may be as long as the blob file.
void DumpTable(TPdxFile& ATable, TPdxBlobFile* ABlobs, size_t ABlobBytes, bool AJson) {
  const int64_t Values = int64_t{ATable.RecordCount()} * std::max<int64_t>(ATable.FieldCount(), 1);
  if (Values * (1 + static_cast<int64_t>(ABlobBytes) / 256) > Budget) return;
  std::ostream Nowhere(nullptr);
  TPdxDumpOptions Options;
  Options.Json = AJson;
  TPdxDumpWriter(ATable, ABlobs, "no blob file", Options, Nowhere).Write(Nowhere);
}

}  // namespace

void RunParadoxTable(const uint8_t* AData, size_t ASize) {
  FormatSettings() = TFormatSettings();
  const std::string_view Input(reinterpret_cast<const char*>(AData), ASize);
  const size_t Marker = Input.find(BlobFileMarker);
  std::unique_ptr<TPdxBlobFile> Blobs;
  size_t BlobBytes = 0;
  if (Marker != std::string_view::npos) {
    BlobBytes = ASize - Marker - BlobFileMarker.size();
    Blobs = std::make_unique<TPdxBlobFile>(StreamOf(Input.substr(Marker + BlobFileMarker.size())));
  }
  try {
    TPdxFile Table(StreamOf(Input.substr(0, Marker)));
    Table.CodePage();
    Table.Header();
    Table.FieldIndex(u"DBVRS");
    Table.RecordInfo(-1);
    ReadEveryField(Table, Blobs.get());
    DumpTable(Table, Blobs.get(), BlobBytes, ASize % 2 == 1);
  } catch (const Exception&) {
    // Unusable counts are refused; that is an answer, not a fault.
  }
}

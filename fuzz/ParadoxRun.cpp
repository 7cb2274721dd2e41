#include "fuzz/ParadoxRun.h"

#include "core/Conversions.h"
#include "core/Exceptions.h"
#include "core/MemoryStream.h"
#include "paradox/PdxFile.h"

namespace {

// A header may claim 65535 records of 32767 fields, and name lookups walk the
// fields: the budget keeps every input short.
constexpr int64_t Budget = int64_t{1} << 16;

void ReadEveryField(TPdxFile& ATable) {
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

}  // namespace

void RunParadoxTable(const uint8_t* AData, size_t ASize) {
  FormatSettings = TFormatSettings();
  auto Stream = std::make_unique<TMemoryStream>();
  Stream->Write(AData, static_cast<int32_t>(ASize));
  Stream->SetPosition(0);
  try {
    TPdxFile Table(std::move(Stream));
    Table.Header();
    Table.FieldIndex(u"DBVRS");
    Table.RecordInfo(-1);
    ReadEveryField(Table);
  } catch (const Exception&) {
    // Unusable counts are refused; that is an answer, not a fault.
  }
}

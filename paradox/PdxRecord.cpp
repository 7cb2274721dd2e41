// Records of a Paradox table: field loading, the value buffer and the
// conversions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Conversions.h"
#include "core/Exceptions.h"
#include "paradox/PdxFieldTypes.h"
#include "paradox/PdxFile.h"

namespace {

constexpr long double MillisecondsPerDay = 86400000.0L;
// The day number of 1899-12-30 in timestamps, taken off so that results count days from that date.
constexpr long double DaysTo18991230 = 693594.0L;

// Halves go upwards: 2.5 gives 3 and -2.5 gives -2.
int32_t RoundHalfUp(long double AValue) {
  const long double Rounded = std::floor(AValue + 0.5L);
  // Written as a negation so that NaN, which fails both comparisons, raises as well instead of
  // reaching the cast.
  if (!(Rounded >= INT32_MIN && Rounded <= INT32_MAX)) throw ERangeError(u"Number out of range");
  return static_cast<int32_t>(Rounded);
}

// Types stored big-endian with a flipped sign bit, decoded on loading.
bool IsDecoded(uint8_t ATypeVal) {
  switch (ATypeVal) {
    case ftDate:
    case ftShort:
    case ftLong:
    case ftCurrency:
    case ftNumber:
    case ftTime:
    case ftTimestamp:
    case ftAutoInc: return true;
    default: return false;
  }
}

// Turns a stored value of ASize bytes into its native form, in place: a
// blank value stays zeros; Number and Timestamp have a set sign bit cleared
// or, without it, every bit inverted; the other types have their sign bit
// flipped; the bytes then come in little-endian order.
template <typename Word>
void DecodeWord(bool AFloating, uint8_t* ARaw) {
  Word Value;
  // Copied because ARaw need not be aligned for Word.
  std::memcpy(&Value, ARaw, sizeof Value);
  // Without this a blank Long would have its sign bit flipped and read as the lowest integer.
  if (Value == 0) return;
  constexpr Word SignBit = 0x80;  // the first stored byte's top bit, before the swap
  if (!AFloating) Value ^= SignBit;
  else if ((Value & SignBit) != 0) Value &= static_cast<Word>(~SignBit);
  else Value = static_cast<Word>(~Value);
  std::reverse(reinterpret_cast<uint8_t*>(&Value), reinterpret_cast<uint8_t*>(&Value) + sizeof Value);
  std::memcpy(ARaw, &Value, sizeof Value);
}

void Decode(uint8_t ATypeVal, uint8_t* ARaw, int32_t ASize) {
  // Currency is stored as a double too, but takes the plain sign flip of the integer types.
  const bool Floating = ATypeVal == ftNumber || ATypeVal == ftTimestamp;
  switch (ASize) {
    case 2: return DecodeWord<uint16_t>(Floating, ARaw);
    case 4: return DecodeWord<uint32_t>(Floating, ARaw);
    case 8: return DecodeWord<uint64_t>(Floating, ARaw);
  }
  // The same three rules for sizes without a matching word: 80 01 02 as a Long becomes 00 01 02
  // and then 02 01 00, which reads as 258.
  if (std::all_of(ARaw, ARaw + ASize, [](uint8_t B) { return B == 0; })) return;
  if (!Floating) ARaw[0] ^= 0x80;
  else if ((ARaw[0] & 0x80) != 0) ARaw[0] &= 0x7F;
  else for (int32_t I = 0; I < ASize; ++I) ARaw[I] = static_cast<uint8_t>(255 - ARaw[I]);
  std::reverse(ARaw, ARaw + ASize);
}

// Wraps instead of limiting: 70000 becomes 4464, and 40000 becomes -25536.
int16_t CutTo16Bits(int32_t AValue) { return static_cast<int16_t>(static_cast<uint16_t>(AValue & 0xFFFF)); }

int32_t ParseInteger(const Text& AText) {
  int32_t Value;
  // Its caller, TryFieldAsInteger, catches this and reports that there is no value.
  if (!TryStrToInt(AText, Value)) throw EConvertError(u"'" + AText + u"' is not a valid integer value");
  return Value;
}

}  // namespace

// ---- TPdxField

uint8_t* TPdxField::Load(size_t ASize) {
  // The buffer only grows. Once there is a heap block, smaller values use it too, and growing
  // drops the old contents, so the caller has to write all ASize bytes.
  if (ASize > FCapacity) {
    FHeap = std::make_unique<uint8_t[]>(ASize);
    FCapacity = static_cast<uint16_t>(ASize);
  }
  FSize = static_cast<uint16_t>(ASize);
  return FHeap ? FHeap.get() : FInline;
}

template <typename T>
T TPdxField::View() const {
  // A field shorter than T is filled up with zeros, not sign-extended: the bytes FB FF read as
  // 65531 through int32_t and as -5 through int16_t.
  uint8_t Bytes[sizeof(T)] = {};
  // this-> is needed because the local array hides the method of the same name.
  std::memcpy(Bytes, this->Bytes(), std::min<size_t>(FSize, sizeof(T)));
  T Value;
  std::memcpy(&Value, Bytes, sizeof Value);
  return Value;
}

// A value of size 0 counts as empty too.
bool TPdxField::IsEmpty() const {
  const uint8_t* Begin = Bytes();
  return std::all_of(Begin, Begin + FSize, [](uint8_t B) { return B == 0; });
}

int32_t TPdxField::AsInteger() const { return View<int32_t>(); }

int16_t TPdxField::AsShort() const { return View<int16_t>(); }

double TPdxField::AsNumber() const { return View<double>(); }

Text TPdxField::AsString() const {
  const uint8_t* Begin = Bytes();
  // The text ends at the first zero byte, or at the field's size if there is none. Each byte
  // becomes one character, with no code page applied.
  const uint8_t* End = std::find(Begin, Begin + FSize, uint8_t{0});
  return Text(Begin, End);
}

double TPdxField::AsDateTime() const {
  const long double Milliseconds = AsNumber();
  const long double Days = std::floor(Milliseconds / MillisecondsPerDay);
  // Day counts beyond 32 bits, and NaN, cannot be cast below and are converted in one step
  // instead.
  if (!(Days >= INT32_MIN && Days <= INT32_MAX)) return static_cast<double>(Milliseconds / MillisecondsPerDay - DaysTo18991230);
  const auto D = static_cast<int32_t>(Days);
  // Whole days and the rest of the day are converted apart: 693597.5 days give 0.5 + (693597 -
  // 693594) = 3.5. As Days was rounded down, the rest is not negative even before day 0.
  return static_cast<double>((Milliseconds - D * MillisecondsPerDay) / MillisecondsPerDay + (D - DaysTo18991230));
}

// ---- TPdxRecord

uint8_t TPdxRecord::Data(int32_t AIndex) const {
  const uint8_t* Bytes = FParent->RecordBytes(this);
  // An index outside the stored bytes reads as zero, as does a record without bytes.
  return Bytes != nullptr && AIndex >= 0 && AIndex < FParent->FStoredSize ? Bytes[AIndex] : 0;
}

bool TPdxRecord::LoadField(int32_t AField) {
  // Done before the lookup, so an unknown field leaves the value empty instead of showing the
  // previous one.
  FField.Clear();
  const TPdxFile::TFieldLayout* Found = FParent->LayoutOf(AField);
  if (Found == nullptr) return false;
  const TPdxFile::TFieldLayout& Layout = *Found;
  const int32_t Size = Layout.Length;
  const uint8_t* Bytes = FParent->RecordBytes(this);
  // How much of the field the record really holds: at offset 16320 with 16384 bytes kept, 64 of
  // 255. A field wholly past the end gives a negative number, raised to 0.
  const int32_t Stored = Bytes == nullptr ? 0 : std::clamp(FParent->FStoredSize - Layout.Offset, 0, Size);
  const bool Decoded = IsDecoded(Layout.TypeVal);
  // A whole field that needs no decoding is referred to in place, without a copy. Decoded types
  // must be copied, because Decode would change the record's own bytes and a second load would
  // decode them again.
  if (!Decoded && Bytes != nullptr && Stored == Size) {
    FField.Refer(Bytes + Layout.Offset, static_cast<size_t>(Size));
    return true;
  }
  uint8_t* Raw = FField.Load(static_cast<size_t>(Size));
  // What lies past the record's stored bytes reads as zeros.
  if (Stored > 0) std::memcpy(Raw, Bytes + Layout.Offset, static_cast<size_t>(Stored));
  std::fill(Raw + Stored, Raw + Size, uint8_t{0});
  // Comes after the zero filling, since decoding reverses the field's full width.
  if (Decoded) Decode(Layout.TypeVal, Raw, Size);
  return true;
}

// The pointer leads to the record's one value object, so the next load changes what it shows.
TPdxField* TPdxRecord::Field(int32_t AField) { return LoadField(AField) ? &FField : nullptr; }

bool TPdxRecord::StoredField(int32_t AField, std::vector<uint8_t>& ABytes) const {
  ABytes.clear();
  const TPdxFile::TFieldLayout* Layout = FParent->LayoutOf(AField);
  if (Layout == nullptr) return false;
  const uint8_t* Bytes = FParent->RecordBytes(this);
  const int32_t Stored = Bytes == nullptr ? 0 : std::clamp(FParent->FStoredSize - Layout->Offset, 0, Layout->Length);
  // Sized and zeroed first, so the part the record does not hold stays zero. The bytes are not
  // decoded, and the value object is not touched.
  ABytes.assign(static_cast<size_t>(Layout->Length), 0);
  if (Stored > 0) std::memcpy(ABytes.data(), Bytes + Layout->Offset, static_cast<size_t>(Stored));
  return true;
}

// Returns the loaded field's type code, or -1 for an unknown name, which matches no case in the
// callers and leads to their default.
int TPdxRecord::LoadNamed(const Text& AName) {
  const int32_t Index = FParent->FieldIndex(AName);
  if (!LoadField(Index)) return -1;
  return FParent->LayoutOf(Index)->TypeVal;
}

// A value that cannot be formatted raises, and ends in ADefault like an unknown name or an
// unhandled type.
Text TPdxRecord::FieldAsString(const Text& AName, const Text& ADefault) {
  try {
    switch (LoadNamed(AName)) {
      case ftAlpha:
      case ftMemoBlob: return FField.AsString();
      case ftShort: return IntToText(FField.AsShort());
      case ftLong: return IntToText(FField.AsInteger());
      case ftNumber: return FloatToStr(FField.AsNumber(), FormatSettings());
      case ftTimestamp: {
        const double Value = FField.AsDateTime();
        // The time comes before the date.
        return FormatDateTime(FormatSettings().LongTimeFormat, Value, FormatSettings()) + u" " +
               FormatDateTime(FormatSettings().ShortDateFormat, Value, FormatSettings());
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
    case ftMemoBlob: return TryStrToFloat(FField.AsString(), Value, FormatSettings()) ? Value : ADefault;
    case ftShort: return FField.AsShort();
    case ftLong: return FField.AsInteger();
    case ftNumber: return FField.AsNumber();
    case ftTimestamp: return FField.AsDateTime();
  }
  return ADefault;
}

// AValue is written only on success: parsing and rounding raise before the assignment, so on false
// it keeps what it had.
bool TPdxRecord::TryFieldAsInteger(const Text& AName, int32_t& AValue) {
  try {
    switch (LoadNamed(AName)) {
      case ftAlpha:
      case ftMemoBlob: AValue = ParseInteger(FField.AsString()); return true;
      case ftShort: AValue = FField.AsShort(); return true;
      case ftLong: AValue = FField.AsInteger(); return true;
      case ftNumber: AValue = RoundHalfUp(FField.AsNumber()); return true;
      case ftTimestamp: AValue = RoundHalfUp(FField.AsDateTime()); return true;
    }
  } catch (const Exception&) {
  }
  return false;
}

int32_t TPdxRecord::FieldAsInteger(const Text& AName, int32_t ADefault) {
  int32_t Value;
  return TryFieldAsInteger(AName, Value) ? Value : ADefault;
}

// Goes through the 32-bit value, so a number too large for 16 bits is cut, not replaced by
// ADefault.
int16_t TPdxRecord::FieldAsShort(const Text& AName, int16_t ADefault) {
  int32_t Value;
  return TryFieldAsInteger(AName, Value) ? CutTo16Bits(Value) : ADefault;
}

double TPdxRecord::FieldAsDateTime(const Text& AName, double ADefault) {
  double Value;
  switch (LoadNamed(AName)) {
    case ftAlpha:
    case ftMemoBlob: return TryStrToDateTime(FField.AsString(), Value, FormatSettings()) ? Value : ADefault;
    // Numeric types are taken as day counts unchanged; only a timestamp is converted from
    // milliseconds.
    case ftShort: return FField.AsShort();
    case ftLong: return FField.AsInteger();
    case ftNumber: return FField.AsNumber();
    case ftTimestamp: return FField.AsDateTime();
  }
  return ADefault;
}

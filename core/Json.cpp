/*
 * Builds compact JSON by appending to one text. Each value passes through BeforeValue, which
 * decides on the comma from a stack with one flag per open object or array. Nesting is not
 * checked: the caller must pair Begin with End and call Key before each member's value.
 */
#include "core/Json.h"

#include "core/HexDigits.h"

namespace {

Text Hex4(char16_t AUnit) {
  Text Result = u"\\u";
  for (int Shift = 12; Shift >= 0; Shift -= 4) Result += LowerHexDigit((AUnit >> Shift) & 0xF);
  return Result;
}

bool IsHighHalf(char16_t AUnit) { return AUnit >= 0xD800 && AUnit <= 0xDBFF; }
bool IsLowHalf(char16_t AUnit) { return AUnit >= 0xDC00 && AUnit <= 0xDFFF; }

}  // namespace

Text JsonString(std::u16string_view AText) {
  Text Result = u"\"";
  for (size_t I = 0; I < AText.size(); ++I) {
    const char16_t C = AText[I];
    switch (C) {
      case u'"': Result += u"\\\""; break;
      case u'\\': Result += u"\\\\"; break;
      case u'\n': Result += u"\\n"; break;
      case u'\r': Result += u"\\r"; break;
      case u'\t': Result += u"\\t"; break;
      default:
        if (C < 0x20) {
          Result += Hex4(C);
        } else if (IsHighHalf(C) && I + 1 < AText.size() && IsLowHalf(AText[I + 1])) {
          // A valid surrogate pair is copied whole; the extra increment keeps its low half from
          // being seen as a lone one.
          Result += C;
          Result += AText[++I];
        } else if (IsHighHalf(C) || IsLowHalf(C)) {
          // Kept as an escape, so the output stays valid UTF-8.
          Result += Hex4(C);
        } else {
          Result += C;
        }
    }
  }
  return Result + u"\"";
}

void TJsonWriter::BeforeValue() {
  // The comma was already written before the key, so its value only clears the flag.
  if (FAfterKey) {
    FAfterKey = false;
    return;
  }
  // At the top level there is no container and so no comma.
  if (FHasItems.empty()) return;
  if (FHasItems.back()) FText += u',';
  FHasItems.back() = true;
}

TJsonWriter& TJsonWriter::Open(char16_t ABracket) {
  // Must run before the push, because the comma belongs to the enclosing container and not to the
  // new one.
  BeforeValue();
  FText += ABracket;
  FHasItems.push_back(false);
  return *this;
}

TJsonWriter& TJsonWriter::Close(char16_t ABracket) {
  FText += ABracket;
  if (!FHasItems.empty()) FHasItems.pop_back();
  return *this;
}

TJsonWriter& TJsonWriter::BeginObject() { return Open(u'{'); }
TJsonWriter& TJsonWriter::EndObject() { return Close(u'}'); }
TJsonWriter& TJsonWriter::BeginArray() { return Open(u'['); }
TJsonWriter& TJsonWriter::EndArray() { return Close(u']'); }

TJsonWriter& TJsonWriter::Key(std::u16string_view AName) {
  BeforeValue();
  // The key itself counts as the item: it gets the comma and marks the object as non-empty.
  FText += JsonString(AName) + u":";
  FAfterKey = true;
  return *this;
}

TJsonWriter& TJsonWriter::String(std::u16string_view AText) { return Json(JsonString(AText)); }
TJsonWriter& TJsonWriter::Number(int64_t AValue) { return Json(IntToText(AValue)); }
TJsonWriter& TJsonWriter::Bool(bool AValue) { return Json(AValue ? u"true" : u"false"); }
TJsonWriter& TJsonWriter::Null() { return Json(u"null"); }

TJsonWriter& TJsonWriter::Json(std::u16string_view AJson) {
  BeforeValue();
  FText += AJson;
  return *this;
}

// The stack and key flag must go with the text, or leftovers of an unfinished document would
// affect the next one's commas.
void TJsonWriter::Clear() {
  FText.clear();
  FHasItems.clear();
  FAfterKey = false;
}

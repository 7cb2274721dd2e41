#include "core/Json.h"

namespace {

Text Hex4(char16_t AUnit) {
  static constexpr char16_t Digits[] = u"0123456789abcdef";
  Text Result = u"\\u";
  for (int Shift = 12; Shift >= 0; Shift -= 4) Result += Digits[(AUnit >> Shift) & 0xF];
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

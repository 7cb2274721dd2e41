/*
 * Converts between UTF-16 text and bytes in UTF-8 or Windows-1252, checks UTF-8, and compares or
 * changes the case of ASCII letters. Whole buffers are decoded through DecodeUtf8, so the
 * converters and IsValidUtf8 agree on what is malformed, while TUtf8Check applies the same rules
 * one byte at a time. NativeBytesToText keeps each malformed byte as a lone low surrogate, which
 * TextToNativeBytes turns back into that byte, so such bytes survive the round trip.
 */
#include "core/Text.h"

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

// Does not check ACode: the caller must have replaced lone surrogates. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& AOut, char32_t ACode) {
  if (ACode < 0x80) {
    AOut += static_cast<char>(ACode);
  } else if (ACode < 0x800) {
    AOut += static_cast<char>(0xC0 | (ACode >> 6));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  } else if (ACode < 0x10000) {
    AOut += static_cast<char>(0xE0 | (ACode >> 12));
    AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  } else {
    AOut += static_cast<char>(0xF0 | (ACode >> 18));
    AOut += static_cast<char>(0x80 | ((ACode >> 12) & 0x3F));
    AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  }
}

void AppendUtf16(Text& AOut, char32_t ACode) {
  if (ACode < 0x10000) {
    AOut += static_cast<char16_t>(ACode);
  } else {
    // The remaining 20 bits are split into two halves of ten: U+1F600 leaves F600, which gives
    // D83D DE00.
    ACode -= 0x10000;
    AOut += static_cast<char16_t>(0xD800 + (ACode >> 10));
    AOut += static_cast<char16_t>(0xDC00 + (ACode & 0x3FF));
  }
}

// Decodes one UTF-8 sequence at AIndex; returns its length, or 0 when malformed.
size_t DecodeUtf8(std::string_view ABytes, size_t AIndex, char32_t& ACode) {
  const auto Byte = [&](size_t I) { return static_cast<unsigned char>(ABytes[I]); };
  const unsigned char Lead = Byte(AIndex);
  size_t Length;
  // The smallest code that needs this length. C0 80 decodes to 0, below 0x80, and is refused as an
  // overlong form.
  char32_t Min;
  if (Lead < 0x80) {
    ACode = Lead;
    return 1;
  } else if ((Lead & 0xE0) == 0xC0) {
    Length = 2, Min = 0x80, ACode = Lead & 0x1F;
  } else if ((Lead & 0xF0) == 0xE0) {
    Length = 3, Min = 0x800, ACode = Lead & 0x0F;
  } else if ((Lead & 0xF8) == 0xF0) {
    Length = 4, Min = 0x10000, ACode = Lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the bytes counts as malformed. ACode may already be changed
  // when 0 is returned, so callers must test the length first.
  if (AIndex + Length > ABytes.size()) return 0;
  for (size_t I = 1; I < Length; ++I) {
    const unsigned char Next = Byte(AIndex + I);
    if ((Next & 0xC0) != 0x80) return 0;
    ACode = (ACode << 6) | (Next & 0x3F);
  }
  if (ACode < Min || ACode > 0x10FFFF || (ACode >= 0xD800 && ACode <= 0xDFFF)) return 0;
  return Length;
}

// A byte kept as it was by NativeBytesToText.
constexpr char16_t EscapedByteBase = 0xDC00;
// The range starts at 0xDC80 because ASCII bytes decode by themselves and are not escaped.
bool IsEscapedByte(char16_t AUnit) { return AUnit >= 0xDC80 && AUnit <= 0xDCFF; }

std::string EncodeUtf8Text(std::u16string_view AText, bool AUnescapeBytes) {
  std::string Result;
  Result.reserve(AText.size());
  for (size_t I = 0; I < AText.size(); ++I) {
    char32_t Code = AText[I];
    // Pairs are tested before escaped bytes, since their second halves overlap: D83D DC80 is the
    // single character U+1F480, not a stray half and the byte 80.
    if (Code >= 0xD800 && Code <= 0xDBFF && I + 1 < AText.size() && AText[I + 1] >= 0xDC00 &&
        AText[I + 1] <= 0xDFFF) {
      Code = 0x10000 + ((Code - 0xD800) << 10) + (AText[I + 1] - 0xDC00);
      ++I;
    } else if (AUnescapeBytes && IsEscapedByte(AText[I])) {
      Result += static_cast<char>(AText[I] - EscapedByteBase);
      continue;
    } else if (Code >= 0xD800 && Code <= 0xDFFF) {
      // A lone half has no valid UTF-8 form.
      Code = ReplacementChar;
    }
    AppendUtf8(Result, Code);
  }
  return Result;
}

// UTF-8 to UTF-16; a malformed sequence's first byte becomes U+FFFD, or
// the escaped byte itself.
Text DecodeUtf8Text(std::string_view ABytes, bool AEscapeBytes) {
  Text Result;
  // Enough for the whole result: a sequence gives no more units than it has bytes, and a malformed
  // byte gives one.
  Result.reserve(ABytes.size());
  for (size_t I = 0; I < ABytes.size();) {
    char32_t Code;
    const size_t Length = DecodeUtf8(ABytes, I, Code);
    if (Length == 0) {
      Result += AEscapeBytes ? static_cast<char16_t>(EscapedByteBase + static_cast<unsigned char>(ABytes[I]))
                             : static_cast<char16_t>(ReplacementChar);
      // Moves on by one byte only, so the bytes after it get their own try: E2 82 41 gives two
      // replacement characters and then "A".
      ++I;
    } else {
      AppendUtf16(Result, Code);
      I += Length;
    }
  }
  return Result;
}

}  // namespace

std::string TextToUtf8(std::u16string_view AText) { return EncodeUtf8Text(AText, false); }
std::string TextToNativeBytes(std::u16string_view AText) { return EncodeUtf8Text(AText, true); }
Text Utf8ToText(std::string_view ABytes) { return DecodeUtf8Text(ABytes, false); }
Text NativeBytesToText(std::string_view ABytes) { return DecodeUtf8Text(ABytes, true); }

bool IsValidUtf8(std::string_view ABytes) {
  for (size_t I = 0; I < ABytes.size();) {
    char32_t Code;
    const size_t Length = DecodeUtf8(ABytes, I, Code);
    if (Length == 0) return false;
    I += Length;
  }
  return true;
}

// Carries its state between calls, so a sequence may be split across two chunks. FPending is the
// number of continuation bytes still due. Text that ends inside a sequence leaves FValid true with
// FPending above 0.
void TUtf8Check::Feed(std::string_view ABytes) {
  for (const char C : ABytes) {
    if (!FValid) return;
    const unsigned char Byte = static_cast<unsigned char>(C);
    if (FPending > 0) {
      FValid = Byte >= FLow && Byte <= FHigh;
      // Only the first continuation byte can have narrowed bounds; later ones use the full range
      // again.
      FLow = 0x80;
      FHigh = 0xBF;
      --FPending;
      continue;
    }
    if (Byte < 0x80) continue;
    FNonAscii = true;
    // C0 and C1 could only begin overlong forms, so they fall through to the invalid case.
    if (Byte >= 0xC2 && Byte <= 0xDF) {
      FPending = 1;
    } else if (Byte >= 0xE0 && Byte <= 0xEF) {
      FPending = 2;
      // After E0 a lower byte would be overlong, and after ED a higher one would encode a
      // surrogate. F0 and F4 below likewise exclude overlong forms and codes above U+10FFFF.
      if (Byte == 0xE0) FLow = 0xA0;
      if (Byte == 0xED) FHigh = 0x9F;
    } else if (Byte >= 0xF0 && Byte <= 0xF4) {
      FPending = 3;
      if (Byte == 0xF0) FLow = 0x90;
      if (Byte == 0xF4) FHigh = 0x8F;
    } else {
      FValid = false;
    }
  }
}

Text Windows1252ToText(std::string_view ABytes) {
  // 0x80..0x9F differ from Latin-1; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned.
  static constexpr char16_t High[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  Text Result;
  Result.reserve(ABytes.size());
  for (const char C : ABytes) {
    const unsigned char Byte = static_cast<unsigned char>(C);
    // Bytes outside the table equal their code points, so each byte gives exactly one unit and no
    // input fails.
    Result += (Byte >= 0x80 && Byte <= 0x9F) ? High[Byte - 0x80] : static_cast<char16_t>(Byte);
  }
  return Result;
}

Text IntToText(int64_t AValue) {
  const std::string Digits = std::to_string(AValue);
  return Text(Digits.begin(), Digits.end());
}

Text AsciiUpperCase(Text AText) {
  for (char16_t& C : AText)
    if (C >= u'a' && C <= u'z') C = static_cast<char16_t>(C - u'a' + u'A');
  return AText;
}

Text AsciiLowerCase(Text AText) {
  for (char16_t& C : AText)
    if (C >= u'A' && C <= u'Z') C = static_cast<char16_t>(C - u'A' + u'a');
  return AText;
}

bool SameTextAscii(std::u16string_view A, std::u16string_view B) {
  // Equal lengths also keep B[I] within bounds in the loop below.
  if (A.size() != B.size()) return false;
  // Folds ASCII letters only; accented letters that differ in case stay different.
  const auto Upper = [](char16_t C) {
    return (C >= u'a' && C <= u'z') ? static_cast<char16_t>(C - u'a' + u'A') : C;
  };
  for (size_t I = 0; I < A.size(); ++I)
    if (Upper(A[I]) != Upper(B[I])) return false;
  return true;
}

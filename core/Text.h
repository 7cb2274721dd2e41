#pragma once
// Text is UTF-16, as the program's texts are on Windows. Conversions to and
// from 8-bit forms happen at the edges only.
#include <cstdint>
#include <string>
#include <string_view>

using Text = std::u16string;

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string TextToUtf8(std::u16string_view AText);
// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
Text Utf8ToText(std::string_view ABytes);
bool IsValidUtf8(std::string_view ABytes);
// Whether bytes handed over a piece at a time, cut anywhere, are UTF-8 as
// IsValidUtf8 takes it, and whether any of them is not ASCII.
class TUtf8Check {
 public:
  void Feed(std::string_view ABytes);
  // False also while a sequence is still cut short.
  bool Valid() const { return FValid && FPending == 0; }
  bool SawNonAscii() const { return FNonAscii; }

 private:
  bool FValid = true;
  bool FNonAscii = false;
  // Continuation bytes still to come, and the range the next one must be
  // in (narrower after some lead bytes: no overlong forms, no surrogates,
  // nothing above U+10FFFF).
  int FPending = 0;
  unsigned char FLow = 0x80;
  unsigned char FHigh = 0xBF;
};
// Bytes the system gives as names (paths, arguments) to UTF-16: UTF-8, with
// each byte of a malformed sequence kept as the lone surrogate U+DC00 + byte,
// so that TextToNativeBytes gives the very same bytes back.
Text NativeBytesToText(std::string_view ABytes);
// UTF-16 to the system's name bytes: UTF-8, and each lone U+DC80..U+DCFF
// back to the byte it stands for; any other lone surrogate becomes U+FFFD.
std::string TextToNativeBytes(std::u16string_view AText);
// Windows-1252, byte by byte (the five unassigned bytes map to themselves).
Text Windows1252ToText(std::string_view ABytes);

Text IntToText(int64_t AValue);
Text AsciiUpperCase(Text AText);
Text AsciiLowerCase(Text AText);
// Equal when equal after upper-casing ASCII letters only.
bool SameTextAscii(std::u16string_view A, std::u16string_view B);

/*
 * Turns stored bytes into UTF-8 along one of three paths: ASCII copied as it is, the ANSI
 * conversion where no code page was opened, or decoding through the opened page. The constructor
 * settles once whether the ASCII copy is allowed, and both conversion methods go by its answer.
 */
#include "tools/PdxDumpText.h"

#include <algorithm>

#include "core/HexDigits.h"
#include "platform/AnsiCodePage.h"

namespace {

bool IsAscii(std::string_view ABytes) {
  return std::all_of(ABytes.begin(), ABytes.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

}  // namespace

TTableText::TTableText(uint16_t ACodePage) : FAsked(ACodePage) {
  if (ACodePage != 0) FCodePage = platform::TCodePage::Open(ACodePage);
  if (!FCodePage) {
    FAsciiAsIs = true;  // the ANSI code page is a superset of ASCII
    return;
  }
  std::string Ascii;
  for (int C = 1; C < 0x80; ++C) Ascii += static_cast<char>(C);
  Text Decoded;
  // A page that reads even one of these 127 bytes differently, or stops early, loses the copy.
  FAsciiAsIs = FCodePage->Decode(Ascii, Decoded) == Ascii.size() && Decoded == Text(Ascii.begin(), Ascii.end());
}

std::string TTableText::Utf8(std::string_view ABytes) {
  if (FAsciiAsIs && IsAscii(ABytes)) return std::string(ABytes);
  if (!FCodePage) return TextToUtf8(platform::AnsiToText(ABytes));
  FDecoded.clear();
  while (!ABytes.empty()) {
    // With three bytes whose second is unmapped, Done is 1: that byte becomes \xNN and decoding
    // resumes at the third.
    const size_t Done = FCodePage->Decode(ABytes, FDecoded);
    if (Done == ABytes.size()) break;
    const auto Byte = static_cast<unsigned char>(ABytes[Done]);
    FDecoded += u"\\x";
    FDecoded += static_cast<char16_t>(UpperHexDigit(Byte >> 4));
    FDecoded += static_cast<char16_t>(UpperHexDigit(Byte));
    ABytes.remove_prefix(Done + 1);
  }
  return TextToUtf8(FDecoded);
}

void TTableText::AppendUtf8(std::string_view ABytes, std::string& AText) {
  if (FAsciiAsIs && IsAscii(ABytes)) AText += ABytes;
  else AText += Utf8(ABytes);
}

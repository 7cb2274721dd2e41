/*
 * Turns the raw bytes of a text file into Text and cuts a command line into arguments.
 * DecodeTextFile picks a decoder by the leading bytes, drops the mark and shortens the result at
 * the first NUL. SplitCommandLine is independent of it and walks its input once with a single
 * index.
 */
#include "core/TextDecoding.h"

namespace {

bool StartsWith(std::string_view ABytes, std::string_view APrefix) {
  return ABytes.substr(0, APrefix.size()) == APrefix;
}

Text DecodeUtf16(std::string_view ABytes, bool ABigEndian) {
  Text Result;
  Result.reserve(ABytes.size() / 2);
  for (size_t I = 0; I + 1 < ABytes.size(); I += 2) {
    const auto First = static_cast<unsigned char>(ABytes[I]);
    const auto Second = static_cast<unsigned char>(ABytes[I + 1]);
    // The bytes C4 00 give U+00C4 in little-endian order. An odd last byte never gets here, as the
    // loop needs two.
    Result += static_cast<char16_t>(ABigEndian ? (First << 8) | Second : (Second << 8) | First);
  }
  return Result;
}

}  // namespace

Text DecodeTextFile(std::string_view ABytes, TAnsiDecoder AAnsiDecoder) {
  Text Result;
  if (StartsWith(ABytes, "\xEF\xBB\xBF"))
    Result = Utf8ToText(ABytes.substr(3));
  else if (StartsWith(ABytes, "\xFF\xFE"))
    Result = DecodeUtf16(ABytes.substr(2), false);
  else if (StartsWith(ABytes, "\xFE\xFF"))
    Result = DecodeUtf16(ABytes.substr(2), true);
  else
    Result = AAnsiDecoder(ABytes);
  // Searched after decoding, because in UTF-16 the bytes of plain ASCII letters contain zeroes
  // themselves.
  const size_t Nul = Result.find(u'\0');
  if (Nul != Text::npos) Result.resize(Nul);
  return Result;
}

std::vector<Text> SplitCommandLine(std::u16string_view ACommandLine) {
  std::vector<Text> Result;
  size_t I = 0;
  const auto More = [&] { return I < ACommandLine.size() && ACommandLine[I] != u'\0'; };
  while (true) {
    // Separators, and empty quoted arguments, come before an argument.
    while (More() && ACommandLine[I] <= u' ') ++I;
    if (More() && ACommandLine[I] == u'"' && I + 1 < ACommandLine.size() && ACommandLine[I + 1] == u'"') {
      I += 2;
      continue;
    }
    if (!More()) break;
    Text Argument;
    while (More() && ACommandLine[I] > u' ') {
      // A quote may open in the middle of an argument, and a backslash does not escape it: D:\My"
      // "Projects is one argument. Without a closing quote the rest of the line belongs to it.
      if (ACommandLine[I] == u'"') {
        ++I;
        while (More() && ACommandLine[I] != u'"') Argument += ACommandLine[I++];
        if (More()) ++I;
      } else {
        Argument += ACommandLine[I++];
      }
    }
    Result.push_back(std::move(Argument));
  }
  return Result;
}

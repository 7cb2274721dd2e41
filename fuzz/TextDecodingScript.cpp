/*
 * Decodes one input as a text file and checks properties that must hold whatever the bytes are.
 * The decoded text may hold no NUL, its lines no line ends, and its split arguments no quotes. A
 * value looked up by name must also be traceable to a line. The first broken property ends the run
 * with false.
 */
#include "fuzz/TextDecodingScript.h"

#include <algorithm>
#include <string_view>

#include "core/StringList.h"
#include "core/TextDecoding.h"
#include "platform/AnsiCodePage.h"

namespace {

Text DecodeUtf8(std::string_view ABytes) { return Utf8ToText(ABytes); }

TAnsiDecoder DecoderOf(uint8_t AChoice) {
  // Choices 2 and 3 both take the platform's own code page.
  switch (AChoice & 3) {
    case 0: return &DecodeUtf8;
    case 1: return &Windows1252ToText;
    default: return &platform::AnsiToText;
  }
}

bool LinesHoldNoLineEnds(const TStringList& ALines) {
  for (int32_t I = 0; I < ALines.Count(); ++I)
    if (ALines.Strings(I).find_first_of(u"\r\n") != Text::npos) return false;
  return true;
}

// A value found belongs to a line that is the name, '=', then the value.
bool ValueComesFromALine(const TStringList& ALines, std::u16string_view AName, const Text& AValue) {
  // An empty value says nothing, as a missing name gives the same.
  if (AValue.empty()) return true;
  for (int32_t I = 0; I < ALines.Count(); ++I) {
    const Text Line = ALines.Strings(I);
    // The length is compared first, which keeps the index in range: name "ab" and value "xyz" need
    // six characters with '=' at index 2.
    if (Line.size() == AName.size() + 1 + AValue.size() && Line[AName.size()] == u'=' &&
        SameTextAscii(std::u16string_view(Line).substr(0, AName.size()), AName) &&
        Line.compare(AName.size() + 1, Text::npos, AValue) == 0)
      return true;
  }
  return false;
}

// Quotes only group; none survives into an argument.
bool ArgumentsHoldNoQuotes(const std::vector<Text>& AArguments) {
  return std::none_of(AArguments.begin(), AArguments.end(),
                      [](const Text& AArgument) { return AArgument.find(u'"') != Text::npos; });
}

}  // namespace

bool RunTextDecoding(const uint8_t* AData, size_t ASize) {
  if (ASize == 0) return true;
  const std::string_view Input(reinterpret_cast<const char*>(AData), ASize);
  // Byte 0x0D gives a three-byte name and, from its low bits, decoder 1; the file then starts at
  // byte 4.
  const size_t NameSize = std::min<size_t>(AData[0] >> 2, ASize - 1);
  const Text Name = Windows1252ToText(Input.substr(1, NameSize));
  const std::string_view File = Input.substr(1 + NameSize);

  const Text Decoded = DecodeTextFile(File, DecoderOf(AData[0]));
  if (Decoded.find(u'\0') != Text::npos) return false;

  TStringList Lines;
  Lines.SetText(Decoded);
  if (!LinesHoldNoLineEnds(Lines)) return false;
  if (!ValueComesFromALine(Lines, Name, Lines.Values(Name))) return false;

  return ArgumentsHoldNoQuotes(SplitCommandLine(Decoded));
}

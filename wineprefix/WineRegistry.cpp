#include "wineprefix/WineRegistry.h"

#include <string>

namespace wineprefix {

namespace {

int HexDigit(char AChar) {
  if (AChar >= '0' && AChar <= '9') return AChar - '0';
  if (AChar >= 'a' && AChar <= 'f') return AChar - 'a' + 10;
  if (AChar >= 'A' && AChar <= 'F') return AChar - 'A' + 10;
  return -1;
}

// Reads a name or a string as Wine writes them, up to the unescaped
// AClose, from APos, which is left after it. Escapes: \\ \" and the C
// letters, \xHHHH (up to four hex digits) and octal \OOO for other
// characters. False when the line ends first.
bool ReadEscaped(std::string_view ALine, size_t& APos, char AClose, Text& AResult) {
  std::string Plain;  // bytes not yet decoded (UTF-8)
  const auto Flush = [&] {
    AResult += Utf8ToText(Plain);
    Plain.clear();
  };
  AResult.clear();
  while (APos < ALine.size()) {
    const char C = ALine[APos++];
    if (C == AClose) {
      Flush();
      return true;
    }
    if (C != '\\' || APos == ALine.size()) {
      Plain += C;
      continue;
    }
    const char E = ALine[APos++];
    unsigned Value = 0;
    switch (E) {
      case 'a': Plain += '\a'; continue;
      case 'b': Plain += '\b'; continue;
      case 'e': Plain += '\x1b'; continue;
      case 'f': Plain += '\f'; continue;
      case 'n': Plain += '\n'; continue;
      case 'r': Plain += '\r'; continue;
      case 't': Plain += '\t'; continue;
      case 'v': Plain += '\v'; continue;
      case 'x':
        for (int Digits = 0; Digits < 4 && APos < ALine.size() && HexDigit(ALine[APos]) >= 0; ++Digits)
          Value = Value * 16 + static_cast<unsigned>(HexDigit(ALine[APos++]));
        break;
      default:
        if (E < '0' || E > '7') {
          Plain += E;
          continue;
        }
        Value = static_cast<unsigned>(E - '0');
        for (int Digits = 1; Digits < 3 && APos < ALine.size() && ALine[APos] >= '0' && ALine[APos] <= '7'; ++Digits)
          Value = Value * 8 + static_cast<unsigned>(ALine[APos++] - '0');
    }
    Flush();
    AResult += static_cast<char16_t>(Value);
  }
  return false;
}

// Key and value names compare as the registry compares them.
bool SameName(const Text& A, const Text& B) { return SameTextAscii(A, B); }

char16_t UpperAscii(char16_t C) { return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - u'a' + u'A') : C; }

// Whether the name from APos up to the unescaped AClose may be AName, told
// without decoding it: plain ASCII and "\\" are compared as they come, and
// the first that differs says no. Another escape or a non-ASCII byte leaves
// it to ReadEscaped. A registry file holds thousands of keys; this keeps a
// lookup from decoding every one of them.
bool MayBeName(std::string_view ALine, size_t APos, char AClose, const Text& AName) {
  size_t Matched = 0;
  while (APos < ALine.size()) {
    const char C = ALine[APos++];
    if (static_cast<unsigned char>(C) >= 0x80) return true;
    if (C == AClose) return Matched == AName.size();
    if (C == '\\') {
      if (APos == ALine.size() || ALine[APos] != '\\') return true;
      ++APos;
    }
    if (Matched == AName.size() || UpperAscii(static_cast<char16_t>(C)) != UpperAscii(AName[Matched])) return false;
    ++Matched;
  }
  return true;
}

}  // namespace

std::optional<Text> RegistryString(std::string_view ARegistryText, const Text& AKey, const Text& AName) {
  bool InKey = false;
  size_t Start = 0;
  while (Start < ARegistryText.size()) {
    size_t End = ARegistryText.find('\n', Start);
    if (End == std::string_view::npos) End = ARegistryText.size();
    std::string_view Line = ARegistryText.substr(Start, End - Start);
    Start = End + 1;
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    if (Line.empty()) continue;
    size_t Pos = 1;
    Text Name;
    if (Line.front() == '[') {
      // A later section of the same key adds nothing Wine would read.
      if (InKey) return std::nullopt;
      InKey = MayBeName(Line, Pos, ']', AKey) && ReadEscaped(Line, Pos, ']', Name) && SameName(Name, AKey);
      continue;
    }
    if (!InKey) continue;
    if (Line.front() == '@') {
      Pos = 1;
    } else if (Line.front() != '"' || !ReadEscaped(Line, Pos, '"', Name)) {
      continue;
    }
    if (!SameName(Name, AName) || Pos >= Line.size() || Line[Pos] != '=') continue;
    // Only plain strings: str(2) and the rest are other types.
    if (++Pos >= Line.size() || Line[Pos] != '"') return std::nullopt;
    Text Value;
    ++Pos;
    if (!ReadEscaped(Line, Pos, '"', Value)) return std::nullopt;
    return Value;
  }
  return std::nullopt;
}

}  // namespace wineprefix

#include "wineprefix/WineRegistry.h"

#include <string>
#include <vector>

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

// The lookup of one value, fed the registry text a line at a time.
class TValueLookup {
 public:
  TValueLookup(const Text& AKey, const Text& AName)
      : FKey(AKey), FName(AName), FWrittenKeyLength(WrittenLength(AKey)) {}

  // False once the answer is known: Result() then holds it.
  bool Take(std::string_view ALine) {
    if (!ALine.empty() && ALine.back() == '\r') ALine.remove_suffix(1);
    if (ALine.empty()) return true;
    size_t Pos = 1;
    Text Name;
    if (ALine.front() == '[') {
      // A later section of the same key adds nothing Wine would read.
      if (FInKey) return false;
      if (FWrittenKeyLength != 0 && (ALine.size() <= FWrittenKeyLength + 1 || ALine[FWrittenKeyLength + 1] != ']'))
        return true;
      FInKey = MayBeName(ALine, Pos, ']', FKey) && ReadEscaped(ALine, Pos, ']', Name) && SameName(Name, FKey);
      return true;
    }
    if (!FInKey) return true;
    if (ALine.front() == '@') {
      Pos = 1;
    } else if (ALine.front() != '"' || !ReadEscaped(ALine, Pos, '"', Name)) {
      return true;
    }
    if (!SameName(Name, FName) || Pos >= ALine.size() || ALine[Pos] != '=') return true;
    // Only plain strings: str(2) and the rest are other types.
    if (++Pos >= ALine.size() || ALine[Pos] != '"') return false;
    Text Value;
    ++Pos;
    if (ReadEscaped(ALine, Pos, '"', Value)) FResult = std::move(Value);
    return false;
  }

  // Outside the key, only a key line can change anything.
  bool KeyLinesOnly() const { return !FInKey; }
  const std::optional<Text>& Result() const { return FResult; }

 private:
  // Wine writes printable ASCII as it is and a backslash doubled, so a key
  // name of such letters takes as many bytes in any key line that names
  // it, and the ']' after them rules out nearly every other key at a
  // glance. 0 for a name with other letters.
  static size_t WrittenLength(const Text& AKey) {
    size_t Length = 0;
    for (const char16_t C : AKey) {
      if (C < 0x20 || C > 0x7E || C == u'[' || C == u']' || C == u'"') return 0;
      Length += C == u'\\' ? 2 : 1;
    }
    return Length;
  }

  const Text& FKey;
  const Text& FName;
  const size_t FWrittenKeyLength;
  bool FInKey = false;
  std::optional<Text> FResult;
};

// Feeds a text, given in pieces, to the lookup a line at a time. Outside
// the key sought, lines are passed over to the next that opens a key, found
// by its '[' alone: a registry file holds some five lines for each key.
class TLineFeeder {
 public:
  explicit TLineFeeder(TValueLookup& ALookup) : FLookup(ALookup) {}

  // False once the answer is known.
  bool Feed(std::string_view APiece) {
    size_t Pos = 0;
    if (FWhere == TWhere::InPassedLine) {
      Pos = APiece.find('\n');
      if (Pos == std::string_view::npos) return true;
      ++Pos;
      FWhere = TWhere::AtLineStart;
    } else if (FWhere == TWhere::InBegunLine) {
      const size_t End = APiece.find('\n');
      if (End == std::string_view::npos) {
        FBegun.append(APiece);
        return true;
      }
      FBegun.append(APiece.substr(0, End));
      const bool More = FLookup.Take(FBegun);
      FBegun.clear();
      FWhere = TWhere::AtLineStart;
      if (!More) return false;
      Pos = End + 1;
    }
    while (Pos < APiece.size()) {
      if (FLookup.KeyLinesOnly() && APiece[Pos] != '[') {
        Pos = NextKeyLine(APiece, Pos);
        if (Pos == std::string_view::npos) {
          FWhere = APiece.back() == '\n' ? TWhere::AtLineStart : TWhere::InPassedLine;
          return true;
        }
      }
      const size_t End = APiece.find('\n', Pos);
      if (End == std::string_view::npos) {
        FBegun.assign(APiece.substr(Pos));
        FWhere = TWhere::InBegunLine;
        return true;
      }
      if (!FLookup.Take(APiece.substr(Pos, End - Pos))) return false;
      Pos = End + 1;
    }
    return true;
  }

  // The text has ended: its last line, if it had no line end.
  void Finish() {
    if (FWhere == TWhere::InBegunLine) FLookup.Take(FBegun);
  }

 private:
  enum class TWhere { AtLineStart, InBegunLine, InPassedLine };

  // The start of the first line after APos (itself a line start) that
  // begins with '[', or npos when the piece has none.
  static size_t NextKeyLine(std::string_view APiece, size_t APos) {
    size_t Bracket = APos;
    while ((Bracket = APiece.find('[', Bracket + 1)) != std::string_view::npos && APiece[Bracket - 1] != '\n') {
    }
    return Bracket;
  }

  TValueLookup& FLookup;
  TWhere FWhere = TWhere::AtLineStart;
  // The start of a line that goes on in the next piece.
  std::string FBegun;
};

// Read a piece at a time: a registry file runs to megabytes, and the value
// sought is usually found, or known to be absent, well before its end.
constexpr int32_t ChunkSize = 64 * 1024;

}  // namespace

std::optional<Text> RegistryString(std::string_view ARegistryText, const Text& AKey, const Text& AName) {
  TValueLookup Lookup(AKey, AName);
  TLineFeeder Feeder(Lookup);
  if (Feeder.Feed(ARegistryText)) Feeder.Finish();
  return Lookup.Result();
}

std::optional<Text> RegistryString(TStream& ARegistry, const Text& AKey, const Text& AName) {
  TValueLookup Lookup(AKey, AName);
  TLineFeeder Feeder(Lookup);
  std::vector<char> Chunk(ChunkSize);
  for (int32_t Got; (Got = ARegistry.Read(Chunk.data(), ChunkSize)) > 0;)
    if (!Feeder.Feed(std::string_view(Chunk.data(), static_cast<size_t>(Got)))) return Lookup.Result();
  Feeder.Finish();
  return Lookup.Result();
}

}  // namespace wineprefix

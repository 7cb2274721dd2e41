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

// Wine writes printable ASCII as it is and a backslash doubled, so a key
// name of such letters takes as many bytes in any key line Wine wrote that
// names it, and the ']' after them rules out nearly every other key at a
// glance; a line written with other escapes is longer, and is told by its
// letters. 0 for a name with other letters.
size_t WrittenLength(const Text& AKey) {
  size_t Length = 0;
  for (const char16_t C : AKey) {
    if (C < 0x20 || C > 0x7E || C == u'[' || C == u']' || C == u'"') return 0;
    Length += C == u'\\' ? 2 : 1;
  }
  return Length;
}

// Whether a key line ("[name] time") names the key.
bool NamesKey(std::string_view ALine, const Text& AKey) {
  size_t Pos = 1;
  Text Name;
  return MayBeName(ALine, Pos, ']', AKey) && ReadEscaped(ALine, Pos, ']', Name) && SameName(Name, AKey);
}

// A text read by offsets: a registry file, or one already in memory.
class TTextSource {
 public:
  virtual ~TTextSource() = default;
  virtual int64_t Size() = 0;
  // Up to ACount bytes from AOffset; fewer only at the end.
  virtual std::string_view ReadAt(int64_t AOffset, size_t ACount, std::vector<char>& ABuffer) = 0;
};

class TStreamSource : public TTextSource {
 public:
  explicit TStreamSource(TStream& AStream) : FStream(AStream), FStart(AStream.Position()) {}
  int64_t Size() override { return FStream.Size() - FStart; }
  std::string_view ReadAt(int64_t AOffset, size_t ACount, std::vector<char>& ABuffer) override {
    ABuffer.resize(ACount);
    FStream.SetPosition(FStart + AOffset);
    size_t Got = 0;
    for (int32_t Read; Got < ACount && (Read = FStream.Read(ABuffer.data() + Got, static_cast<int32_t>(ACount - Got))) > 0;)
      Got += static_cast<size_t>(Read);
    return std::string_view(ABuffer.data(), Got);
  }

 private:
  TStream& FStream;
  const int64_t FStart;
};

class TViewSource : public TTextSource {
 public:
  explicit TViewSource(std::string_view AText) : FText(AText) {}
  int64_t Size() override { return static_cast<int64_t>(FText.size()); }
  std::string_view ReadAt(int64_t AOffset, size_t ACount, std::vector<char>&) override {
    return FText.substr(static_cast<size_t>(AOffset), ACount);
  }

 private:
  const std::string_view FText;
};

// Read a piece at a time: a registry file runs to megabytes.
constexpr size_t PieceSize = 64 * 1024;

// Feeds the lines from AOffset (a line's start) on to ATake, until ATake
// says it has seen enough or the text ends; a line that goes on in the
// next piece is joined first.
template <typename TTake>
void FeedLines(TTextSource& ASource, int64_t AOffset, TTake ATake) {
  std::vector<char> Buffer;
  std::string Begun;
  for (std::string_view Piece; !(Piece = ASource.ReadAt(AOffset, PieceSize, Buffer)).empty();
       AOffset += static_cast<int64_t>(Piece.size())) {
    size_t Start = 0;
    for (size_t End; (End = Piece.find('\n', Start)) != std::string_view::npos; Start = End + 1) {
      std::string_view Line = Piece.substr(Start, End - Start);
      if (!Begun.empty()) Line = Begun.append(Line);
      const bool More = ATake(Line);
      Begun.clear();
      if (!More) return;
    }
    Begun.append(Piece.substr(Start));
  }
  if (!Begun.empty()) ATake(std::string_view(Begun));
}

// The whole key line that begins at AOffset (APiece holds the text from
// there on, as far as it was read).
std::string_view KeyLineAt(TTextSource& ASource, int64_t AOffset, std::string_view APiece, std::string& ALine) {
  const size_t End = APiece.find('\n');
  if (End != std::string_view::npos) return APiece.substr(0, End);
  ALine.clear();
  FeedLines(ASource, AOffset, [&](std::string_view ALineRead) {
    ALine.assign(ALineRead);
    return false;
  });
  return ALine;
}

// What one section of the key says of the value: none when it does not
// name it; else the string, or none for a value of another type. Within
// a section, as between sections, the later line is the one Wine keeps.
std::optional<std::optional<Text>> SectionValue(TTextSource& ASource, int64_t AKeyLine, const Text& AName) {
  std::optional<std::optional<Text>> Result;
  bool KeyLineSeen = false;
  FeedLines(ASource, AKeyLine, [&](std::string_view ALine) {
    if (!ALine.empty() && ALine.back() == '\r') ALine.remove_suffix(1);
    if (!KeyLineSeen) return KeyLineSeen = true;
    if (ALine.empty()) return true;
    // The next key's section.
    if (ALine.front() == '[') return false;
    size_t Pos = 1;
    Text Name;
    if (ALine.front() != '@' && (ALine.front() != '"' || !MayBeName(ALine, Pos, '"', AName) ||
                                 !ReadEscaped(ALine, Pos, '"', Name) || !SameName(Name, AName)))
      return true;
    if (Pos >= ALine.size() || ALine[Pos] != '=') return true;
    if (ALine.front() == '@' && !AName.empty()) return true;
    // Only plain strings: str(2) and the rest are other types.
    Text Value;
    ++Pos;
    if (Pos < ALine.size() && ALine[Pos] == '"' && ReadEscaped(ALine, ++Pos, '"', Value))
      Result = std::optional<Text>(std::move(Value));
    else
      Result = std::optional<Text>();
    return true;
  });
  return Result;
}

// Wine reads every section of a key into the one key, a later value over
// an earlier one of the same name, and it writes each key once, late in the
// file for most keys a program adds (Wow6432Node, for one). So the key
// lines are sought from the end back, found by their '[' alone, and the
// first section that names the value gives it.
std::optional<Text> LastValue(TTextSource& ASource, const Text& AKey, const Text& AName) {
  const size_t WrittenKeyLength = WrittenLength(AKey);
  std::vector<char> Buffer;
  std::vector<size_t> KeyLines;
  std::string LongLine;
  for (int64_t End = ASource.Size(); End > 0;) {
    const int64_t Start = End > static_cast<int64_t>(PieceSize) ? End - static_cast<int64_t>(PieceSize) : 0;
    // With the byte before the piece, which tells whether its first byte
    // begins a line; a key line may run on past the piece's end.
    const int64_t From = Start > 0 ? Start - 1 : 0;
    const std::string_view Piece = ASource.ReadAt(From, static_cast<size_t>(End - From) + 1024, Buffer);
    const size_t Own = static_cast<size_t>(End - From);
    // The piece's key lines, found forwards (the quicker search), tried
    // from the last.
    KeyLines.clear();
    for (size_t Bracket = Start > 0 ? 1 : 0; (Bracket = Piece.find('[', Bracket)) < Own; ++Bracket)
      if (Bracket == 0 || Piece[Bracket - 1] == '\n') KeyLines.push_back(Bracket);
    for (auto Each = KeyLines.rbegin(); Each != KeyLines.rend(); ++Each) {
      // Told without looking for the line's end, mostly.
      const size_t Closing = *Each + WrittenKeyLength + 1;
      if (WrittenKeyLength != 0 && Closing < Piece.size() && Piece[Closing] != ']' &&
          !MayBeName(Piece, *Each + 1, ']', AKey))
        continue;
      const int64_t Offset = From + static_cast<int64_t>(*Each);
      std::string_view Line = KeyLineAt(ASource, Offset, Piece.substr(*Each), LongLine);
      if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
      if (!NamesKey(Line, AKey)) continue;
      if (const std::optional<std::optional<Text>> Value = SectionValue(ASource, Offset, AName)) return *Value;
    }
    End = Start;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Text> RegistryString(std::string_view ARegistryText, const Text& AKey, const Text& AName) {
  TViewSource Source(ARegistryText);
  return LastValue(Source, AKey, AName);
}

std::optional<Text> RegistryString(TStream& ARegistry, const Text& AKey, const Text& AName) {
  TStreamSource Source(ARegistry);
  return LastValue(Source, AKey, AName);
}

}  // namespace wineprefix

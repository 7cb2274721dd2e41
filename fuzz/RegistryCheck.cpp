#include "fuzz/RegistryCheck.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/MemoryStream.h"
#include "wineprefix/WineRegistry.h"

namespace {

// The reader's piece, as it reads a file.
constexpr size_t PieceSize = 64 * 1024;

bool SameAsciiFolded(const Text& A, const Text& B) {
  if (A.size() != B.size()) return false;
  const auto Fold = [](char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; };
  for (size_t I = 0; I < A.size(); ++I)
    if (Fold(A[I]) != Fold(B[I])) return false;
  return true;
}

// A quoted or bracketed text from APos (just after the opening mark) to the
// unescaped AClose; false when the line ends first.
bool Unquote(std::string_view ALine, size_t& APos, char AClose, Text& AOut) {
  AOut.clear();
  std::string Run;
  const auto Unit = [&](unsigned AValue) {
    AOut += Utf8ToText(Run);
    Run.clear();
    AOut += static_cast<char16_t>(AValue);
  };
  while (APos < ALine.size()) {
    const char C = ALine[APos++];
    if (C == AClose) {
      AOut += Utf8ToText(Run);
      return true;
    }
    if (C != '\\' || APos == ALine.size()) {
      Run += C;
      continue;
    }
    const char E = ALine[APos++];
    static const std::string_view Letters = "abefnrtv";
    static const std::string_view Controls = "\a\b\x1b\f\n\r\t\v";
    if (const size_t Letter = Letters.find(E); Letter != std::string_view::npos) {
      Run += Controls[Letter];
    } else if (E == 'x') {
      unsigned Value = 0;
      for (int N = 0; N < 4 && APos < ALine.size() && std::isxdigit(static_cast<unsigned char>(ALine[APos])); ++N) {
        const char H = ALine[APos++];
        Value = Value * 16 + static_cast<unsigned>(H <= '9' ? H - '0' : (H | 0x20) - 'a' + 10);
      }
      Unit(Value);
    } else if (E >= '0' && E <= '7') {
      unsigned Value = static_cast<unsigned>(E - '0');
      for (int N = 1; N < 3 && APos < ALine.size() && ALine[APos] >= '0' && ALine[APos] <= '7'; ++N)
        Value = Value * 8 + static_cast<unsigned>(ALine[APos++] - '0');
      Unit(Value);
    } else {
      Run += E;
    }
  }
  return false;
}

// How Wine would write a name (between AClose marks): printable ASCII as
// it is, the rest escaped.
std::string Written(const Text& AName, char AClose) {
  std::string Out;
  for (const char16_t C : AName) {
    if (C == u'\\' || C == static_cast<char16_t>(AClose)) {
      Out += '\\';
      Out += static_cast<char>(C);
    } else if (C >= 0x20 && C < 0x7F) {
      Out += static_cast<char>(C);
    } else {
      static const char Hex[] = "0123456789abcdef";
      Out += "\\x";
      for (int Shift = 12; Shift >= 0; Shift -= 4) Out += Hex[(C >> Shift) & 0xF];
    }
  }
  return Out;
}

unsigned long NumberAt(std::string_view AText, size_t& APos) {
  while (APos < AText.size() && AText[APos] == ' ') ++APos;
  unsigned long Value = 0;
  while (APos < AText.size() && AText[APos] >= '0' && AText[APos] <= '9' && Value < 10000000)
    Value = Value * 10 + static_cast<unsigned long>(AText[APos++] - '0');
  return Value;
}

// A stream whose reads stop short, at most AMost bytes each, as a pipe's
// or a network file's may.
class TShortReads final : public TStream {
 public:
  explicit TShortReads(int32_t AMost) : FMost(AMost) {}
  int32_t Read(void* ABuffer, int32_t ACount) override {
    return FBytes.Read(ABuffer, FMost > 0 && ACount > FMost ? FMost : ACount);
  }
  int32_t Write(const void* ABuffer, int32_t ACount) override { return FBytes.Write(ABuffer, ACount); }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override { return FBytes.Seek(AOffset, AOrigin); }

 private:
  TMemoryStream FBytes;
  const int32_t FMost;
};

std::optional<Text> FromStream(const std::string& ABefore, const std::string& AText, const Text& AKey,
                               const Text& AName, int32_t AMostRead) {
  TShortReads Stream(AMostRead);
  Stream.WriteBuffer(ABefore.data(), static_cast<int64_t>(ABefore.size()));
  Stream.WriteBuffer(AText.data(), static_cast<int64_t>(AText.size()));
  Stream.SetPosition(static_cast<int64_t>(ABefore.size()));
  return wineprefix::RegistryString(Stream, AKey, AName);
}

}  // namespace

std::optional<Text> PlainRegistryString(std::string_view ARegistryText, const Text& AKey, const Text& AName) {
  std::optional<Text> Result;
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
    if (Line[0] == '[') {
      InKey = Unquote(Line, Pos, ']', Name) && SameAsciiFolded(Name, AKey);
      continue;
    }
    if (!InKey) continue;
    if (Line[0] == '@') {
      if (!AName.empty()) continue;
    } else if (Line[0] != '"' || !Unquote(Line, Pos, '"', Name) || !SameAsciiFolded(Name, AName)) {
      continue;
    }
    if (Pos >= Line.size() || Line[Pos] != '=') continue;
    ++Pos;
    Text Value;
    if (Pos < Line.size() && Line[Pos] == '"' && Unquote(Line, ++Pos, '"', Value))
      Result = Value;
    else
      Result.reset();  // another type, or a string cut short
  }
  return Result;
}

std::string CheckRegistryReading(const uint8_t* AData, size_t ASize) {
  const std::string_view Input(reinterpret_cast<const char*>(AData), ASize);
  const size_t KeyEnd = Input.find('\n');
  if (KeyEnd == std::string_view::npos) return std::string();
  const size_t NameEnd = Input.find('\n', KeyEnd + 1);
  if (NameEnd == std::string_view::npos) return std::string();
  size_t CutsEnd = Input.find('\n', NameEnd + 1);
  if (CutsEnd == std::string_view::npos) CutsEnd = Input.size();
  const Text Key = Utf8ToText(Input.substr(0, KeyEnd));
  const Text Name = Utf8ToText(Input.substr(KeyEnd + 1, NameEnd - KeyEnd - 1));
  const std::string_view Cuts = Input.substr(NameEnd + 1, CutsEnd - NameEnd - 1);
  size_t CutPos = 0;
  const unsigned long Backward = NumberAt(Cuts, CutPos), Filler = NumberAt(Cuts, CutPos),
                      FillerGap = NumberAt(Cuts, CutPos);
  // Reads of up to 4 KiB, or as long as asked.
  const auto MostRead = static_cast<int32_t>(NumberAt(Cuts, CutPos) % 4097);
  const std::string Registry(CutsEnd < Input.size() ? Input.substr(CutsEnd + 1) : std::string_view());

  const std::optional<Text> Plain = PlainRegistryString(Registry, Key, Name);
  if (wineprefix::RegistryString(Registry, Key, Name) != Plain) return "the whole text read differs from the plain reading";
  if (FromStream(std::string(), Registry, Key, Name, MostRead) != Plain) return "the stream read differs from the plain reading";

  // A comment line at a line start from Filler on, as long as it takes for
  // the section before it to end its first piece FillerGap bytes after it.
  std::string Text = Registry;
  size_t At = Filler % (Text.size() + 1);
  while (At > 0 && At < Text.size() && Text[At - 1] != '\n') ++At;
  if (At == Text.size() && !Text.empty() && Text.back() != '\n') At = std::string::npos;
  if (At != std::string::npos && At > 0) {
    size_t KeyLine = std::string::npos;
    for (size_t Each = At; Each-- > 0;)
      if (Text[Each] == '[' && (Each == 0 || Text[Each - 1] == '\n')) {
        KeyLine = Each;
        break;
      }
    const size_t Gap = FillerGap % 512;
    if (KeyLine != std::string::npos && At - KeyLine + Gap + 2 <= PieceSize) {
      const size_t Length = PieceSize - (At - KeyLine) - Gap;
      Text.insert(At, ";" + std::string(Length - 2, 'f') + "\n");
    }
  }
  // A comment line at the end, as long as it takes for the backward
  // reading's last piece to begin Backward bytes into the text.
  if (!Text.empty() && Text.back() != '\n') Text += '\n';
  const size_t Begin = Backward % (Text.size() + 1);
  if (Text.size() - Begin + 2 <= PieceSize) Text += ";" + std::string(PieceSize - (Text.size() - Begin) - 2, 'b') + "\n";

  // Fillers are comments: the plain reading is the same.
  if (PlainRegistryString(Text, Key, Name) != Plain) return "a comment line changed the plain reading";
  if (wineprefix::RegistryString(Text, Key, Name) != Plain) return "the whole text with comment lines read differs from the plain reading";
  if (FromStream(std::string(), Text, Key, Name, MostRead) != Plain) return "the stream read in pieces ending where the input says differs from the plain reading";
  // Before the stream's position: the key with another value of the name,
  // which must not count.
  const std::string Before = "[" + Written(Key, ']') + "] 0\n" + (Name.empty() ? "@" : "\"" + Written(Name, '"') + "\"") +
                             "=\"before the position\"\n";
  if (FromStream(Before, Text, Key, Name, MostRead) != Plain) return "a value before the stream's position counted";
  return std::string();
}

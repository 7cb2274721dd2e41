#include "launcher/LauncherSettings.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "core/MemoryStream.h"
#include "platform/AnsiCodePage.h"
#include "platform/Files.h"
#include "platform/PathText.h"

Text SettingsFilePath(const Text& AExecutablePath) { return platform::ChangeFileExt(AExecutablePath, u".ini"); }

Text EncodingName(TSettingsEncoding AEncoding) {
  switch (AEncoding) {
    case TSettingsEncoding::Ansi: return u"ANSI code page";
    case TSettingsEncoding::Utf8: return u"UTF-8";
    case TSettingsEncoding::Utf16LE: return u"UTF-16 LE";
    case TSettingsEncoding::Utf16BE: return u"UTF-16 BE";
    case TSettingsEncoding::Utf8Unmarked: return u"UTF-8 without a byte-order mark";
  }
  return Text();
}

namespace {

// The text's code units (bytes, or UTF-16 units), read in blocks.
class TUnitReader {
 public:
  // A block of the file at a time, no larger than the file.
  explicit TUnitReader(TStream& AStream)
      : FStream(AStream),
        FBuffer(static_cast<size_t>(std::clamp<int64_t>(AStream.Size(), 16, 65536))),
        FSize(AStream.Size()) {}

  // Reads the byte-order mark, if any, and leaves the reader after it.
  TSettingsEncoding ReadEncoding() {
    Fill();
    const auto Starts = [&](std::string_view AMark) {
      // The length test keeps a file shorter than the mark from matching leftover buffer contents.
      return FEnd >= AMark.size() && std::string_view(FBuffer.data(), AMark.size()) == AMark;
    };
    if (Starts("\xEF\xBB\xBF")) {
      FNext = 3;
      return FEncoding = TSettingsEncoding::Utf8;
    }
    // Set ahead for both two-byte marks, and put back to 0 below when neither is there, so that
    // the first bytes count as text.
    FNext = 2;
    if (Starts("\xFF\xFE")) return FEncoding = TSettingsEncoding::Utf16LE;
    if (Starts("\xFE\xFF")) return FEncoding = TSettingsEncoding::Utf16BE;
    FNext = 0;
    return TSettingsEncoding::Ansi;
  }

  // Passes over the rest of a line that cannot match, up to its end (CR,
  // LF or NUL), which is left to Next.
  void SkipLine() {
    // In UTF-16 a byte equal to CR or LF may be half of another character, so the caller passes
    // over such a line unit by unit.
    if (FEncoding == TSettingsEncoding::Utf16LE || FEncoding == TSettingsEncoding::Utf16BE) return;
    do {
      const char* const Start = FBuffer.data() + FNext;
      const char* const End = FBuffer.data() + FEnd;
      const char* const Found = std::find_if(Start, End, [](char C) { return C == '\r' || C == '\n' || C == '\0'; });
      FNext += static_cast<size_t>(Found - Start);
      if (Found != End) return;
    } while (Fill());
  }

  // The next unit; false at the end of the file.
  bool Next(char16_t& AUnit) {
    const size_t Width = FEncoding == TSettingsEncoding::Utf16LE || FEncoding == TSettingsEncoding::Utf16BE ? 2 : 1;
    // Fill keeps a unit split between two blocks: its first byte moves to the front and the second
    // is read in behind it.
    if (FEnd - FNext < Width && !Fill()) return false;
    if (FEnd - FNext < Width) return false;  // an odd last byte of UTF-16
    const auto Byte = [&](size_t I) { return static_cast<unsigned char>(FBuffer[FNext + I]); };
    if (Width == 1)
      AUnit = Byte(0);
    else if (FEncoding == TSettingsEncoding::Utf16LE)
      AUnit = static_cast<char16_t>(Byte(0) | (Byte(1) << 8));
    else
      AUnit = static_cast<char16_t>((Byte(0) << 8) | Byte(1));
    FNext += Width;
    return true;
  }

  // Whether a file without a mark is UTF-8 throughout, and not plain ASCII;
  // reads the rest of it.
  bool UnmarkedUtf8() {
    if (FEncoding != TSettingsEncoding::Ansi) return false;
    do FNext = FEnd;
    while (Fill());
    return FUtf8.Valid() && FUtf8.SawNonAscii();
  }

 private:
  // Moves what is left to the front and reads more; false when nothing came.
  bool Fill() {
    const size_t Left = FEnd - FNext;
    std::copy(FBuffer.begin() + static_cast<std::ptrdiff_t>(FNext), FBuffer.begin() + static_cast<std::ptrdiff_t>(FEnd),
              FBuffer.begin());
    FNext = 0;
    FEnd = Left;
    const int32_t Got = FStream.Read(FBuffer.data() + FEnd, static_cast<int32_t>(FBuffer.size() - FEnd));
    FRead += Got;
    // The file's size is known, and nobody may write it meanwhile: a read
    // that ends early failed.
    if (Got <= 0 && FRead < FSize) throw EReadError(u"Stream read error");
    if (Got > 0) FUtf8.Feed(std::string_view(FBuffer.data() + FEnd, static_cast<size_t>(Got)));
    FEnd += static_cast<size_t>(std::max(Got, 0));
    return Got > 0;
  }

  TStream& FStream;
  std::vector<char> FBuffer;
  size_t FNext = 0;
  size_t FEnd = 0;
  int64_t FSize;
  int64_t FRead = 0;
  TSettingsEncoding FEncoding = TSettingsEncoding::Ansi;
  TUtf8Check FUtf8;
};

// Changes ASCII letters only, so it can run on undecoded bytes and does not depend on the locale.
char16_t Lower(char16_t AUnit) {
  return AUnit >= u'A' && AUnit <= u'Z' ? static_cast<char16_t>(AUnit - u'A' + u'a') : AUnit;
}

bool IsBlank(char16_t AUnit) { return AUnit == u' ' || AUnit == u'\t'; }

Text DecodeValue(const std::u16string& AUnits, TSettingsEncoding AEncoding) {
  switch (AEncoding) {
    case TSettingsEncoding::Utf16LE:
    case TSettingsEncoding::Utf16BE:
      return AUnits;
    case TSettingsEncoding::Utf8:
    case TSettingsEncoding::Utf8Unmarked:
      return Utf8ToText(std::string(AUnits.begin(), AUnits.end()));
    case TSettingsEncoding::Ansi:
      break;
  }
  return platform::AnsiToText(std::string(AUnits.begin(), AUnits.end()));
}

// Hands each line of the text (up to a NUL) to ATake with its number, as
// far as AMostUnits of it; lines end at CR LF, LF or CR.
template <typename TTake>
void ForEachLine(TUnitReader& AReader, size_t AMostUnits, TTake ATake) {
  int64_t Line = 1;
  bool AfterCR = false;
  std::u16string Units;
  char16_t Unit;
  while (AReader.Next(Unit) && Unit != u'\0') {
    const bool WasAfterCR = AfterCR;
    AfterCR = Unit == u'\r';
    if (Unit == u'\r' || Unit == u'\n') {
      if (Unit == u'\n' && WasAfterCR) continue;
      ATake(Line, Units);
      Units.clear();
      ++Line;
    } else if (Units.size() < AMostUnits) {
      Units += Unit;
    }
  }
  ATake(Line, Units);
}

}  // namespace

TSettingsMatch FindSettingLine(TStream& AText, const Text& AName, TNameForm AForm) {
  // The name is ASCII, so it is matched unit by unit before any decoding.
  const Text Wanted = AsciiLowerCase(AName);
  const bool Blanks = AForm == TNameForm::BlanksAroundEquals;
  TUnitReader Reader(AText);
  TSettingsMatch Result;
  Result.Encoding = Reader.ReadEncoding();
  int64_t Line = 1;
  size_t Matched = 0;  // units of Wanted seen at the line's start so far
  bool Skipping = false;
  bool AfterCR = false;
  bool InValue = false;  // past the blanks that may start the value
  std::u16string Value;
  char16_t Unit;
  while (Reader.Next(Unit) && Unit != u'\0') {
    const bool WasAfterCR = AfterCR;
    AfterCR = Unit == u'\r';
    if (Unit == u'\r' || Unit == u'\n') {
      if (Result.LineNumber != 0) break;
      if (!(Unit == u'\n' && WasAfterCR)) ++Line;
      Matched = 0;
      Skipping = false;
    } else if (Result.LineNumber != 0) {
      if (!InValue && Blanks && IsBlank(Unit)) continue;
      InValue = true;
      Value += Unit;
    } else if (!Skipping) {
      const bool Fits = Matched < Wanted.size() ? Lower(Unit) == Wanted[Matched] : Unit == u'=';
      if (Fits) {
        if (Matched++ == Wanted.size()) Result.LineNumber = Line;
      } else if (!(Matched == Wanted.size() && Blanks && IsBlank(Unit))) {
        Skipping = true;
        Reader.SkipLine();
      }
    }
  }
  const bool Ascii = std::all_of(Value.begin(), Value.end(), [](char16_t AUnit) { return AUnit < 0x80; });
  if (!Ascii && Reader.UnmarkedUtf8()) Result.Encoding = TSettingsEncoding::Utf8Unmarked;
  Result.Value = DecodeValue(Value, Result.Encoding);
  return Result;
}

std::vector<TSettingsLine> LinesNamedLike(TStream& AText, const Text& AWord, size_t AMostUnits) {
  const Text Wanted = AsciiLowerCase(AWord);
  TUnitReader Reader(AText);
  TSettingsEncoding Encoding = Reader.ReadEncoding();
  // Kept as read, and decoded once the whole file has been seen.
  std::vector<std::pair<int64_t, std::u16string>> Found;
  ForEachLine(Reader, AMostUnits, [&](int64_t ALine, const std::u16string& AUnits) {
    const size_t NameEnd = std::min(AUnits.find(u'='), AUnits.size());
    Text Name = AUnits.substr(0, NameEnd);
    for (char16_t& C : Name) C = Lower(C);
    const size_t First = AUnits.find_first_not_of(u" \t");
    const bool Comment = First != Text::npos && (AUnits[First] == u';' || AUnits[First] == u'#');
    if (!Comment && Name.find(Wanted) != Text::npos) Found.emplace_back(ALine, AUnits);
  });
  if (Reader.UnmarkedUtf8()) Encoding = TSettingsEncoding::Utf8Unmarked;
  std::vector<TSettingsLine> Result;
  for (const auto& [Number, Units] : Found) Result.push_back({Number, DecodeValue(Units, Encoding)});
  return Result;
}

TSettingsEntries ReadSettingsEntries(TStream& AText) {
  TUnitReader Reader(AText);
  TSettingsEntries Result;
  Result.Encoding = Reader.ReadEncoding();
  // Kept as read, and decoded once the whole file has been seen.
  struct TRaw {
    int64_t Line;
    std::u16string Name, Value;
  };
  std::vector<TRaw> Found;
  ForEachLine(Reader, std::u16string::npos, [&](int64_t ALine, const std::u16string& AUnits) {
    const size_t Equals = AUnits.find(u'=');
    if (Equals != std::u16string::npos) Found.push_back({ALine, AUnits.substr(0, Equals), AUnits.substr(Equals + 1)});
  });
  if (Reader.UnmarkedUtf8()) Result.Encoding = TSettingsEncoding::Utf8Unmarked;
  for (const TRaw& Each : Found)
    Result.Entries.push_back(
        {Each.Line, DecodeValue(Each.Name, Result.Encoding), DecodeValue(Each.Value, Result.Encoding)});
  return Result;
}

std::unique_ptr<TStream> TSettingsFile::OpenForReading(const Text& APath) {
  std::unique_ptr<TStream> File = platform::OpenFileForReading(APath);
  // A settings file is a few lines: read once, and every lookup after the
  // first reads memory. A large one is read as it is looked through.
  constexpr int64_t MostKept = 65536;
  if (File->Size() > MostKept) return File;
  auto Kept = std::make_unique<TMemoryStream>();
  Kept->CopyFrom(*File, 0);
  return Kept;
}

bool TSettingsFile::Exists() {
  // The first answer is kept, so a file created or deleted later does not change it.
  if (!FExists) FExists = platform::FileExists(FPath);
  return *FExists;
}

TSettingsMatch TSettingsFile::Find(const Text& AName, TNameForm AForm) {
  return Read([&](TStream& AStream) { return FindSettingLine(AStream, AName, AForm); });
}

std::vector<TSettingsLine> TSettingsFile::LinesNamedLike(const Text& AWord) {
  // The leading "::" picks the free function; without it the name would mean this method.
  return Read([&](TStream& AStream) { return ::LinesNamedLike(AStream, AWord); });
}

TSettingsEntries TSettingsFile::Entries() {
  return Read([&](TStream& AStream) { return ReadSettingsEntries(AStream); });
}

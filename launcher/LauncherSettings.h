#pragma once
// The launcher's settings file: beside the launcher, its own name with the
// extension ".ini", lines of the form version=executable path.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/Text.h"

// The settings file that belongs to the launcher at AExecutablePath.
Text SettingsFilePath(const Text& AExecutablePath);

// How the file's text is written: a byte-order mark chooses UTF-8 or
// UTF-16. A file without one is in the system's ANSI code page, unless it
// is UTF-8 throughout and not plain ASCII: editors save UTF-8 without a
// mark by default now, and such bytes are seldom meant as ANSI text.
enum class TSettingsEncoding { Ansi, Utf8, Utf16LE, Utf16BE, Utf8Unmarked };
Text EncodingName(TSettingsEncoding AEncoding);

// The first line that names the version: the name before the first "="
// equals the version in decimal (ASCII letter case ignored, nothing
// trimmed). Lines end at CR LF, LF or CR; a NUL ends the text.
struct TSettingsMatch {
  // How the value was read. A file without a mark is looked at as a whole
  // only when the value holds a byte that is not ASCII.
  TSettingsEncoding Encoding = TSettingsEncoding::Ansi;
  // 1-based; 0 when no line names the version.
  int64_t LineNumber = 0;
  // Everything after the "="; empty also when the line's value is empty.
  Text Value;
};

// Reads the text once, front to back, keeping no more than the matching
// line's value, and stops at that line. The name is a version in decimal,
// or another name (ASCII letters, letter case ignored) such as
// "wineprefix". The hand-over lines are written by hand on Linux,
// often as "name = value": with BlanksAroundEquals, blanks and tabs
// between the name and "=" and at the start of the value are passed over.
// The version lines keep their exact form.
enum class TNameForm { Exact, BlanksAroundEquals };
TSettingsMatch FindSettingLine(TStream& AText, const Text& AName, TNameForm AForm = TNameForm::Exact);

// A line of the file, as far as it is kept (AMostUnits of it).
struct TSettingsLine {
  int64_t LineNumber = 0;
  Text Line;
};
// The lines whose name (the text before the first "=", or the whole line
// without one) holds AWord, ASCII letter case ignored; comments (";" or
// "#" first, after blanks) are passed over.
std::vector<TSettingsLine> LinesNamedLike(TStream& AText, const Text& AWord, size_t AMostUnits = 400);

// Every line of the file that has an "=": the name before the first "="
// and the value after it, decoded, neither trimmed; in file order.
struct TSettingsEntry {
  int64_t LineNumber = 0;
  Text Name;
  Text Value;
};
struct TSettingsEntries {
  TSettingsEncoding Encoding = TSettingsEncoding::Ansi;
  std::vector<TSettingsEntry> Entries;
};
TSettingsEntries ReadSettingsEntries(TStream& AText);

// The launcher's settings file as one launch sees it: probed and opened
// once, whatever number of lines is looked up in it, so that a file that was
// missing, could not be opened or failed a read stays so for the whole
// launch and every lookup answers alike.
class TSettingsFile {
 public:
  explicit TSettingsFile(Text APath) : FPath(std::move(APath)) {}
  const Text& Path() const { return FPath; }
  bool Exists();
  // The line of that name; raises the platform's errors, the same error
  // again once one was raised.
  TSettingsMatch Find(const Text& AName, TNameForm AForm = TNameForm::Exact);
  std::vector<TSettingsLine> LinesNamedLike(const Text& AWord);
  TSettingsEntries Entries();

 private:
  // Reads the file from its start; an error is kept for every later read.
  template <typename TReading>
  auto Read(TReading AReading) -> decltype(AReading(std::declval<TStream&>())) {
    if (!FErrorKind.empty()) throw Exception(FErrorKind, FErrorMessage);
    try {
      if (!FStream) FStream = OpenForReading(FPath);
      FStream->SetPosition(0);
      return AReading(*FStream);
    } catch (const Exception& Error) {
      FErrorKind = Error.Kind();
      FErrorMessage = Error.Message();
      throw;
    }
  }
  static std::unique_ptr<TStream> OpenForReading(const Text& APath);

  Text FPath;
  std::optional<bool> FExists;
  std::unique_ptr<TStream> FStream;
  Text FErrorKind;
  Text FErrorMessage;
};

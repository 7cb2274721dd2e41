#pragma once
// The launcher's settings file: beside the launcher, its own name with the
// extension ".ini", lines of the form version=executable path.
#include <cstdint>

#include "core/Stream.h"
#include "core/Text.h"

// The settings file that belongs to the launcher at AExecutablePath.
Text SettingsFilePath(const Text& AExecutablePath);

// How the file's text is written: a byte-order mark chooses UTF-8 or
// UTF-16, anything else is in the system's ANSI code page.
enum class TSettingsEncoding { Ansi, Utf8, Utf16LE, Utf16BE };
Text EncodingName(TSettingsEncoding AEncoding);

// The first line that names the version: the name before the first "="
// equals the version in decimal (ASCII letter case ignored, nothing
// trimmed). Lines end at CR LF, LF or CR; a NUL ends the text.
struct TSettingsMatch {
  TSettingsEncoding Encoding = TSettingsEncoding::Ansi;
  // 1-based; 0 when no line names the version.
  int64_t LineNumber = 0;
  // Everything after the "="; empty also when the line's value is empty.
  Text Value;
};

// Reads the text once, front to back, keeping no more than the matching
// line's value, and stops at that line. Raises the platform's errors when
// the file cannot be opened or read.
TSettingsMatch FindVersionLine(const Text& APath, int32_t AVersion);
TSettingsMatch FindVersionLine(TStream& AText, int32_t AVersion);

// The same for a line of another name (ASCII letters, letter case ignored),
// such as "wineprefix".
TSettingsMatch FindSettingLine(const Text& APath, const Text& AName);
TSettingsMatch FindSettingLine(TStream& AText, const Text& AName);

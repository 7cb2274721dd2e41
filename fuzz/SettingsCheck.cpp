#include "fuzz/SettingsCheck.h"

#include <cstdlib>
#include <string_view>

#include "core/MemoryStream.h"
#include "core/StringList.h"
#include "core/TextDecoding.h"
#include "launcher/LauncherSettings.h"
#include "platform/AnsiCodePage.h"

void CheckSettingsLookup(const uint8_t* AData, size_t ASize) {
  if (ASize == 0) return;
  // Small versions, and a negative one, so that names match now and then.
  const int32_t Version = AData[0] < 250 ? static_cast<int32_t>(AData[0] % 50) : -1 - (AData[0] - 250);
  const std::string_view Bytes(reinterpret_cast<const char*>(AData + 1), ASize - 1);
  TMemoryStream File;
  File.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  File.SetPosition(0);
  const TSettingsMatch Match = FindSettingLine(File, IntToText(Version));

  TStringList Lines;
  Lines.SetText(DecodeTextFile(Bytes, &platform::AnsiToText));
  const Text Expected = Lines.Values(IntToText(Version));
  // Found or not, the two agree.
  if (Match.Value.empty() != Expected.empty()) std::abort();
  if (Match.LineNumber == 0 && !Match.Value.empty()) std::abort();
  // In the ANSI code page the plain reading decodes the whole file at once,
  // where the lookup decodes the value alone; where a code page reads the
  // same bytes differently by what surrounds them, only presence counts.
  if (Match.Encoding == TSettingsEncoding::Ansi && !IsValidUtf8(Bytes)) return;
  if (Match.Value != Expected) std::abort();
}

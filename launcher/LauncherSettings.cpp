#include "launcher/LauncherSettings.h"

#include <string_view>

#include "core/MemoryStream.h"
#include "core/TextDecoding.h"
#include "platform/Paths.h"
#include "platform/Platform.h"

Text SettingsFilePath(const Text& AExecutablePath) { return platform::ChangeFileExt(AExecutablePath, u".ini"); }

TStringList LoadSettingsLines(const Text& APath) {
  TMemoryStream Content;
  platform::LoadFromFile(Content, APath);
  const std::string_view Bytes(reinterpret_cast<const char*>(Content.Memory()),
                               static_cast<size_t>(Content.Size()));
  TStringList Lines;
  Lines.SetText(DecodeTextFile(Bytes, &platform::AnsiToText));
  return Lines;
}

Text LookupVersion(const TStringList& ALines, int32_t AVersion) { return ALines.Values(IntToText(AVersion)); }

#include "platform/PathText.h"

namespace platform {

namespace {
size_t FileNameStart(const Text& APath) {
  // Stops just after the last delimiter: 3 for "/p/DBID.BIN", 0 without one, the full length when
  // the path ends in one.
  size_t I = APath.size();
  while (I > 0 && !IsFolderDelimiter(APath[I - 1])) --I;
  return I;
}
// A drive's colon ends a folder part but is no delimiter of its own.
bool EndsWithPathDelimiter(const Text& APath) {
  return !APath.empty() && APath.back() != u':' && IsFolderDelimiter(APath.back());
}

}  // namespace

Text ExtractFilePath(const Text& APath) { return APath.substr(0, FileNameStart(APath)); }

Text ExtractFileName(const Text& APath) { return APath.substr(FileNameStart(APath)); }

Text IncludeTrailingPathDelimiter(const Text& APath) {
  if (EndsWithPathDelimiter(APath)) return APath;
  return APath + PathDelim;
}

Text ExcludeTrailingPathDelimiter(const Text& APath) {
  if (EndsWithPathDelimiter(APath)) return APath.substr(0, APath.size() - 1);
  return APath;
}

Text ExcludeTrailingPathDelimiterBelowRoot(const Text& AFolder) {
  const Text Stripped = ExcludeTrailingPathDelimiter(AFolder);
  const bool Root = Stripped.empty() || (Stripped.back() != PathDelim && IsFolderDelimiter(Stripped.back()));
  return Root ? AFolder : Stripped;
}

Text ChangeFileExt(const Text& APath, const Text& AExtension) {
  const size_t NameStart = FileNameStart(APath);
  const size_t Dot = APath.rfind(u'.');
  // A dot before the name belongs to a folder.
  if (Dot == Text::npos || Dot < NameStart) return APath + AExtension;
  return APath.substr(0, Dot) + AExtension;
}

}  // namespace platform

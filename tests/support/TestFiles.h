#pragma once
// Real files and folders for tests, made with the standard library so that
// they do not depend on the code under test.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/Text.h"

namespace testing_support {

inline std::filesystem::path ToPath(const Text& APath) { return std::filesystem::path(APath); }
inline Text ToText(const std::filesystem::path& APath) { return APath.u16string(); }

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The path of AName in the folder, as Text.
  Text operator/(const Text& AName) const { return ToText(FPath / ToPath(AName)); }

 private:
  std::filesystem::path FPath;
};

// What a project's DBID.BIN holds for AVersion: 32 bits, low byte first.
std::string VersionBytes(int32_t AVersion);

void WriteFileBytes(const std::filesystem::path& APath, const std::string& ABytes);
// Whether a file holds exactly these bytes; a failure names where it first
// differs, not the whole of a long file.
bool HoldsBytes(const std::filesystem::path& APath, const std::string& ABytes, std::string* AWhy);
std::string ReadFileBytes(const std::filesystem::path& APath);

// The bytes of a file another program makes, once it is there and can be
// read: on a busy system it may be held a moment after it appears. None
// when that has not happened within the ceiling.
std::optional<std::string> ReadFileOnceThere(const std::filesystem::path& APath, std::chrono::milliseconds ACeiling);

// A box's text with its line breaks as "\n", whichever a platform shows:
// CR, LF or CR LF.
Text WithLineFeeds(const Text& AText);

}  // namespace testing_support

#include "platform/PathLookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <string>
#include <vector>

#include "platform/posix/PosixSupport.h"

namespace platform {

namespace {

std::vector<std::string> SplitPath(const std::string& APath) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  while (Start <= APath.size()) {
    size_t End = APath.find('/', Start);
    if (End == std::string::npos) End = APath.size();
    if (End > Start) Parts.push_back(APath.substr(Start, End - Start));
    Start = End + 1;
  }
  return Parts;
}

}  // namespace

Text ExpandFileName(const Text& APath) {
  std::string Path = posix::NativePath(APath);
  if (Path.empty() || Path.front() != '/') {
    std::vector<char> Folder(4096);
    while (::getcwd(Folder.data(), Folder.size()) == nullptr) {
      if (errno != ERANGE) return Text();
      Folder.resize(Folder.size() * 2);
    }
    Path = std::string(Folder.data()) + "/" + Path;
  }
  const bool TrailingDelimiter = Path.back() == '/';
  std::vector<std::string> Parts;
  size_t Start = 0;
  while (Start <= Path.size()) {
    size_t End = Path.find('/', Start);
    if (End == std::string::npos) End = Path.size();
    const std::string Part = Path.substr(Start, End - Start);
    if (Part == "..") {
      // The system takes ".." from where a link leads, not from the link's
      // own folder.
      std::string SoFar;
      for (const std::string& Each : Parts) SoFar += "/" + Each;
      if (char* Resolved = SoFar.empty() ? nullptr : ::realpath(SoFar.c_str(), nullptr)) {
        Parts = SplitPath(Resolved);
        std::free(Resolved);
      }
      if (!Parts.empty()) Parts.pop_back();
    } else if (!Part.empty() && Part != ".") {
      Parts.push_back(Part);
    }
    Start = End + 1;
  }
  std::string Result;
  for (const std::string& Part : Parts) Result += "/" + Part;
  if (Result.empty() || TrailingDelimiter) Result += "/";
  return posix::FromNative(Result);
}

Text NoSuchFileText() { return posix::ErrorText(ENOENT); }

// No short names on this system.
Text ShortPathName(const Text&) { return Text(); }

Text ResolveLink(const Text& APath) {
  const std::string Path = posix::NativePath(APath);
  struct stat Info;
  if (::lstat(Path.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode)) return APath;
  char* Resolved = ::realpath(Path.c_str(), nullptr);
  if (Resolved == nullptr) return APath;
  const Text Result = posix::FromNative(Resolved);
  std::free(Resolved);
  return Result;
}

}  // namespace platform

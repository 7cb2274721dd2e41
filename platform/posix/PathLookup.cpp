#include "platform/PathLookup.h"

#include <unistd.h>

#include <cerrno>

#include <string>
#include <vector>

#include "platform/posix/PosixSupport.h"

namespace platform {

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

}  // namespace platform

/*
 * Makes paths absolute, follows links, compares files and searches for programs. Paths become
 * native bytes for the system calls and Text again on return. A failed lookup gives empty text,
 * except that resolving a link falls back to the path it was given.
 */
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

// Empty pieces are dropped: "/a//b/" gives "a" and "b".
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

// The path need not exist. "/a/./b/../c/" becomes "/a/c/" when b is no link, and an empty path
// gives the current folder with a slash at its end.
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
  // Noted now, because the split into parts loses it.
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
      // If /l links to /d/e, "/l/../x" becomes "/d/x", not "/x". Where the part so far does not
      // exist, realpath fails and the last name is simply dropped. Links not followed by ".." stay
      // as written.
      for (const std::string& Each : Parts) SoFar += "/" + Each;
      if (char* Resolved = SoFar.empty() ? nullptr : ::realpath(SoFar.c_str(), nullptr)) {
        Parts = SplitPath(Resolved);
        std::free(Resolved);
      }
      // Going up from the root stays at the root.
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

// Acts only when the last name is itself a link; a link higher up in the path does not count. A
// dangling link comes back unchanged.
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

// Resolves links anywhere in the path, and needs the file to exist.
Text FinalPath(const Text& APath) {
  char* Resolved = ::realpath(posix::NativePath(APath).c_str(), nullptr);
  if (Resolved == nullptr) return Text();
  const Text Result = posix::FromNative(Resolved);
  std::free(Resolved);
  return Result;
}

// Device and inode together identify a file, so links, hard or symbolic, match their target. A
// missing file matches nothing, not even itself.
bool SameFile(const Text& AFirst, const Text& ASecond) {
  struct stat First, Second;
  return ::stat(posix::NativePath(AFirst).c_str(), &First) == 0 &&
         ::stat(posix::NativePath(ASecond).c_str(), &Second) == 0 && First.st_dev == Second.st_dev &&
         First.st_ino == Second.st_ino;
}

Text FindProgramOnSearchPath(const Text& AName) {
  const char* const Variable = std::getenv("PATH");
  const std::string Folders = Variable != nullptr ? Variable : "/usr/local/bin:/usr/bin:/bin";
  const std::string Name = posix::NativePath(AName);
  size_t Start = 0;
  while (Start <= Folders.size()) {
    size_t End = Folders.find(':', Start);
    if (End == std::string::npos) End = Folders.size();
    const std::string Folder = Folders.substr(Start, End - Start);
    // Moved on before the checks, or a skipped entry would repeat forever.
    Start = End + 1;
    // A shell would take an empty entry as the current folder; here empty and relative entries are
    // passed over.
    if (Folder.empty() || Folder.front() != '/') continue;
    const std::string Candidate = Folder + (Folder.back() == '/' ? "" : "/") + Name;
    struct stat Info;
    // Folders can pass the X_OK check too, so the candidate must also be a regular file.
    if (::stat(Candidate.c_str(), &Info) == 0 && S_ISREG(Info.st_mode) && ::access(Candidate.c_str(), X_OK) == 0)
      return posix::FromNative(Candidate);
  }
  return Text();
}

Text HomeFolder() { return posix::HomeFolder(); }

}  // namespace platform

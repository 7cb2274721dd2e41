/*
 * Lists, marks, creates and removes folder entries, with Windows-style attribute bits computed
 * from an entry's name and its stat mode. AttributesOf does that for both FindEntries and
 * ReadAttributes. Reading and writing attributes follows links, whereas IsLink and RemoveLink act
 * on the link itself. Failures come back as false or an empty text, not as exceptions.
 */
#include "platform/Folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/NativeFiles.h"
#include "platform/PathText.h"
#include "platform/posix/PosixSupport.h"

namespace platform {

namespace {

using posix::FromNative;
using posix::NativePath;

uint32_t AttributesOf(const std::string& AName, const struct stat& AInfo) {
  uint32_t Attributes = 0;
  if (S_ISDIR(AInfo.st_mode))
    Attributes |= faDirectory;
  else if (S_ISREG(AInfo.st_mode))
    Attributes |= faArchive;
  else
    Attributes |= faSysFile;
  if (!AName.empty() && AName[0] == '.') Attributes |= faHidden;
  if ((AInfo.st_mode & S_IWUSR) == 0) Attributes |= faReadOnly;
  return Attributes;
}

std::string WithoutTrailingSlash(std::string APath) {
  while (APath.size() > 1 && APath.back() == '/') APath.pop_back();
  return APath;
}

}  // namespace

// Only the folder part of APattern is used. False covers both a folder that cannot be opened and
// one without a matching entry.
bool FindEntries(const Text& APattern, uint32_t AMask, std::vector<TFolderEntry>& AEntries) {
  AEntries.clear();
  const Text Folder = ExtractFilePath(APattern);
  const int DirFd = ::open(Folder.empty() ? "." : NativePath(Folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DirFd < 0) return false;
  // On success the DIR owns DirFd and closedir closes it, so only the failure path closes it
  // directly.
  DIR* Dir = ::fdopendir(DirFd);
  if (Dir == nullptr) {
    ::close(DirFd);
    return false;
  }
  constexpr uint32_t Special = faHidden | faSysFile | faVolumeID | faDirectory;
  while (const dirent* Entry = ::readdir(Dir)) {
    const std::string Name = Entry->d_name;
    struct stat Info;
    // What a link names decides; a link that names nothing is a plain file
    // to be listed and deleted like one.
    if (::fstatat(DirFd, Name.c_str(), &Info, 0) != 0) {
      if (::fstatat(DirFd, Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      Info.st_mode = S_IFREG | (Info.st_mode & 07777);
      Info.st_size = 0;
    }
    const uint32_t Attributes = AttributesOf(Name, Info);
    // An entry is skipped when it has a special bit the mask lacks: with AMask = faDirectory, a
    // folder "src" is listed, but ".git" is hidden too and is left out. The archive and read-only
    // bits exclude nothing.
    if ((Attributes & ~AMask & Special) != 0) continue;
    AEntries.push_back({posix::FromNative(Name), Attributes, static_cast<uint64_t>(Info.st_size)});
  }
  ::closedir(Dir);
  return !AEntries.empty();
}

bool ReadAttributes(const Text& APath, uint32_t& AAttributes) {
  const std::string Path = WithoutTrailingSlash(NativePath(APath));
  struct stat Info;
  if (::stat(Path.c_str(), &Info) != 0) return false;
  const size_t Slash = Path.rfind('/');
  AAttributes = AttributesOf(Slash == std::string::npos ? Path : Path.substr(Slash + 1), Info);
  return true;
}

bool WriteAttributes(const Text& APath, uint32_t AAttributes) {
  const std::string Path = NativePath(APath);
  struct stat Info;
  if (::stat(Path.c_str(), &Info) != 0) return false;
  // Setting read-only takes the write bit from owner, group and others; clearing it gives back
  // only the owner's: 0664 becomes 0444, then 0644.
  const mode_t Mode = (AAttributes & faReadOnly) != 0 ? (Info.st_mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH})
                                                      : (Info.st_mode | S_IWUSR);
  return ::chmod(Path.c_str(), Mode & 07777) == 0;
}

bool native::RemoveFile(const Text& APath) { return ::unlink(NativePath(APath).c_str()) == 0; }

bool native::RemoveDir(const Text& APath) { return ::rmdir(NativePath(APath).c_str()) == 0; }

bool IsLink(const Text& APath) {
  struct stat Info;
  // A trailing slash would make lstat follow the link to its folder, so it is stripped first.
  return ::lstat(WithoutTrailingSlash(NativePath(APath)).c_str(), &Info) == 0 && S_ISLNK(Info.st_mode);
}

bool native::RemoveLink(const Text& APath) { return IsLink(APath) && ::unlink(WithoutTrailingSlash(NativePath(APath)).c_str()) == 0; }

bool ForceFolder(const Text& APath) {
  const std::string Path = WithoutTrailingSlash(NativePath(APath));
  struct stat Info;
  if (Path.empty() || ::stat(Path.c_str(), &Info) == 0) return !Path.empty() && S_ISDIR(Info.st_mode);
  const size_t Slash = Path.rfind('/');
  // Parents come first: for "/a/b/c" it recurses to "/a/b", then "/a", until one exists.
  if (Slash != std::string::npos && Slash > 0 && !ForceFolder(FromNative(Path.substr(0, Slash)))) return false;
  // EEXIST counts as success, since another process may have made the folder after the stat.
  return ::mkdir(Path.c_str(), 0700) == 0 || errno == EEXIST;
}

Text CreatePrivateTempFolder() {
  const char* Base = std::getenv("TMPDIR");
  std::string Template = std::string(Base != nullptr && *Base != '\0' ? Base : "/tmp") + "/kalventra-XXXXXX";
  // mkdtemp makes the folder with mode 0700.
  if (::mkdtemp(Template.data()) == nullptr) return Text();
  return posix::FromNative(Template) + u"/";
}

}  // namespace platform

#include "tests/support/FullDisk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace testing_support {

namespace {

constexpr const char* TmpfsSize = "size=256k";  // 64 pages

// The mounts go into a mount namespace of this test process's own, made
// once: the programs it starts see them, and they go with the process
// however it ends, never left behind on the machine.
std::string OwnMountNamespace() {
  static const std::string Problem = [] {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("mount --make-rprivate /: ") + std::strerror(errno);
    return std::string();
  }();
  return Problem;
}

std::string Mount(const char* AType, const fs::path& AFolder, const std::string& AOptions) {
  if (::mount(AType, AFolder.c_str(), AType, 0, AOptions.c_str()) == 0) return std::string();
  return std::string("mount -t ") + AType + " " + AFolder.string() + ": " + std::strerror(errno);
}

void Unmount(const fs::path& AFolder) {
  // A process still in it keeps it busy: detached, it goes once they do.
  if (::umount(AFolder.c_str()) != 0) ::umount2(AFolder.c_str(), MNT_DETACH);
}

}  // namespace

TFullDisk::TFullDisk(const fs::path& AFolder, bool AOverlay) : FFolder(AFolder), FOverlay(AOverlay) {
  if (::geteuid() != 0) {
    FProblem = "mounting a small file system needs root";
    return;
  }
  FProblem = OwnMountNamespace();
  if (!FProblem.empty()) return;
  fs::create_directories(FFolder);
  if (!FOverlay) {
    FProblem = Mount("tmpfs", FFolder, TmpfsSize);
    FMounted = FProblem.empty();
    return;
  }
  FScratch = fs::path(FFolder.string() + ".full-disk");
  fs::create_directories(FScratch);
  FProblem = Mount("tmpfs", FScratch, TmpfsSize);
  if (!FProblem.empty()) return;
  FScratchMounted = true;
  fs::create_directories(FScratch / "upper");
  fs::create_directories(FScratch / "work");
  FProblem = Mount("overlay", FFolder,
                   "lowerdir=" + FFolder.string() + ",upperdir=" + (FScratch / "upper").string() +
                       ",workdir=" + (FScratch / "work").string());
  FMounted = FProblem.empty();
}

TFullDisk::~TFullDisk() {
  if (FMounted) Unmount(FFolder);
  if (FScratchMounted) Unmount(FScratch);
  std::error_code Ignored;
  if (!FScratch.empty()) fs::remove_all(FScratch, Ignored);
}

bool TFullDisk::Fill(size_t AFreePages) {
  if (!FMounted) return false;
  const fs::path Filler = FFolder / ".filler";
  const int Fd = ::open(Filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (Fd < 0) return false;
  const long Page = ::sysconf(_SC_PAGESIZE);
  const std::vector<char> Block(static_cast<size_t>(Page), 'x');
  off_t Size = 0;
  // A tmpfs takes whole pages: page-sized writes fill it to the last one.
  while (true) {
    const ssize_t Put = ::write(Fd, Block.data(), Block.size());
    if (Put <= 0) break;
    Size += Put;
  }
  const bool Full = errno == ENOSPC;
  const off_t Kept = Size - static_cast<off_t>(AFreePages) * Page;
  const bool Sized = Kept >= 0 && ::ftruncate(Fd, Kept) == 0;
  ::close(Fd);
  return Full && Sized;
}

}  // namespace testing_support

#include "tests/support/FullDisk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/PathLookup.h"
#include "platform/Services.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// 64 pages: room for a SONDRAVE.INI of a few pages and the overlay's own.
constexpr const char* TmpfsSize = "size=256k";

// Runs a system tool to its end; empty on success, else what it said.
std::string Run(const char* ATool, const std::vector<std::string>& AArguments) {
  platform::TProgramRun Tool;
  Tool.Executable = platform::FindProgramOnSearchPath(Utf8ToText(ATool));
  if (Tool.Executable.empty()) return std::string(ATool) + " is not installed";
  for (const std::string& Each : AArguments) Tool.Arguments.push_back(Utf8ToText(Each));
  const platform::TRunResult Result = platform::Services().RunToEnd(Tool);
  if (!Result.Started) return std::string(ATool) + ": " + TextToUtf8(Result.Reason);
  if (Result.ExitCode != 0) return std::string(ATool) + " exit " + std::to_string(Result.ExitCode) + ": " + Result.ErrorOutput;
  return std::string();
}

void Unmount(const fs::path& AFolder) {
  // A process still in it keeps it busy: detached, it goes once they do.
  if (!Run("umount", {AFolder.string()}).empty()) Run("umount", {"-l", AFolder.string()});
}

}  // namespace

TFullDisk::TFullDisk(const fs::path& AFolder, bool AOverlay) : FFolder(AFolder), FOverlay(AOverlay) {
  if (::geteuid() != 0) {
    FProblem = "mounting a small file system needs root";
    return;
  }
  fs::create_directories(FFolder);
  if (!FOverlay) {
    FProblem = Run("mount", {"-t", "tmpfs", "-o", TmpfsSize, "tmpfs", FFolder.string()});
    FMounted = FProblem.empty();
    return;
  }
  FScratch = fs::path(FFolder.string() + ".full-disk");
  fs::create_directories(FScratch);
  FProblem = Run("mount", {"-t", "tmpfs", "-o", TmpfsSize, "tmpfs", FScratch.string()});
  if (!FProblem.empty()) return;
  FScratchMounted = true;
  fs::create_directories(FScratch / "upper");
  fs::create_directories(FScratch / "work");
  FProblem = Run("mount", {"-t", "overlay", "overlay", "-o",
                           "lowerdir=" + FFolder.string() + ",upperdir=" + (FScratch / "upper").string() +
                               ",workdir=" + (FScratch / "work").string(),
                           FFolder.string()});
  FMounted = FProblem.empty();
}

TFullDisk::~TFullDisk() {
  if (FMounted) Unmount(FFolder);
  if (FScratchMounted) Unmount(FScratch);
  std::error_code Ignored;
  if (!FScratch.empty()) fs::remove(FScratch, Ignored);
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

#pragma once
// A small file system that is full, mounted on a folder for a test (root
// only; Linux only): a tmpfs of its own, or, over a folder that must stay
// readable, an overlay whose new and changed files go to such a tmpfs. The
// mounts are the test process's own (and the programs' it starts).
#include <filesystem>
#include <string>

namespace testing_support {

class TFullDisk {
 public:
  // Mounts on AFolder (made when missing). AOverlay keeps the folder's
  // files readable (and changeable while there is room).
  TFullDisk(const std::filesystem::path& AFolder, bool AOverlay);
  // Unmounts: the folder is as it was before.
  ~TFullDisk();
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;

  // Empty once mounted; otherwise why it could not be (for GTEST_SKIP when
  // mounting is impossible here, as for a user who is not root).
  const std::string& Problem() const { return FProblem; }
  // Fills what room is left, all but AFreePages pages of it.
  bool Fill(size_t AFreePages = 0);

 private:
  std::filesystem::path FFolder;
  std::filesystem::path FScratch;
  bool FOverlay;
  bool FMounted = false;
  bool FScratchMounted = false;
  std::string FProblem;
};

}  // namespace testing_support

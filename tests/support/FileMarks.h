#pragma once
// Marks test files the way each platform knows them.
#include <cstdint>
#include <filesystem>
#include <memory>

namespace testing_support {

// Hidden: on Windows the attribute; on Linux the name must start with ".".
void MarkHidden(const std::filesystem::path& APath);
// Creates a "system" entry: on Windows a file with the system attribute; on
// Linux a FIFO (neither a regular file nor a folder).
void CreateSystemEntry(const std::filesystem::path& APath);
// Makes an existing file ASize bytes long, sparse where the file system
// allows it: gigabytes on paper, a few blocks on disk. Unlike
// std::filesystem::resize_file, it takes sizes past 2 GiB on the 32-bit
// Windows build too. False when the file system refuses the size.
bool SetSparseSize(const std::filesystem::path& APath, uint64_t ASize);
// Creates a link to a folder; false when this system will not make one.
bool CreateFolderLink(const std::filesystem::path& ATarget, const std::filesystem::path& ALink);

// Keeps a file from being deleted while the object lives: on Windows held
// open without delete sharing; on Linux marked immutable, which root obeys
// too, where the file system allows it.
class TUndeletable {
 public:
  explicit TUndeletable(const std::filesystem::path& APath);
  ~TUndeletable();
  TUndeletable(const TUndeletable&) = delete;
  TUndeletable& operator=(const TUndeletable&) = delete;
  bool Held() const { return FHeld; }

 private:
  std::filesystem::path FPath;
  void* FHandle = nullptr;
  bool FHeld = false;
};

}  // namespace testing_support

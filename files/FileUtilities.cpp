/*
 * Finds the Windows folder, empties folders and manages one temporary folder for the program.
 * CreateTempDirectory records its folder in the shared TempDirectory, and RemoveTempDirectory
 * later deletes what is recorded there. FileUtilsStart forgets any recorded folder without
 * deleting it, so it belongs before the creation, and FileUtilsFinish at the end.
 */
#include "files/FileUtilities.h"

#include "files/DirectoryReader.h"
#include "platform/Folders.h"
#include "platform/Services.h"

namespace {
// Characters, the terminator included.
constexpr uint32_t WindowsDirBufferSize = 255;
}  // namespace

Text GetWindowsDir() {
  char16_t Buffer[WindowsDirBufferSize] = {};
  const uint32_t Length = platform::Services().ReadWindowsFolder(Buffer, WindowsDirBufferSize);
  // At most 254 characters fit beside the terminator; a length of 255 or more means that the path
  // did not fit.
  if (Length == 0 || Length >= WindowsDirBufferSize) return Text();
  return Text(Buffer);
}

Text TempDirectory;

void EmptyDirectory(const Text& ADir, bool ARecursive) {
  TDirectoryReader Reader;
  Reader.SetDirectory(ADir);
  const TStringList Files = Reader.Files();
  for (int32_t I = 0; I < Files.Count(); ++I) {
    const Text Path = Files.Strings(I);
    // A link goes as a link: what it names keeps its attributes.
    if (!platform::IsLink(Path)) {
      uint32_t Attributes;
      // Windows refuses to delete a read-only file, so that attribute is cleared first.
      if (platform::ReadAttributes(Path, Attributes) && (Attributes & platform::faReadOnly) != 0)
        platform::WriteAttributes(Path, Attributes & ~platform::faReadOnly);
    }
    platform::RemoveFile(Path);
  }
  if (!ARecursive) return;
  const TStringList Folders = Reader.SubDirectories();
  for (int32_t I = 0; I < Folders.Count(); ++I) {
    const Text Folder = Folders.Strings(I);
    // Decided at the moment of descending, not from the listing.
    if (platform::IsLink(Folder)) {
      platform::RemoveLink(Folder);
      continue;
    }
    EmptyDirectory(Folder, true);
    // Comes after the recursion, as a folder must be empty to be removed.
    platform::RemoveDir(Folder);
  }
}

void RemoveTempDirectory() {
  // An empty path must not reach EmptyDirectory, where the reader would take it for the root.
  if (TempDirectory.empty()) return;
  EmptyDirectory(TempDirectory, true);
  platform::RemoveDir(TempDirectory);
}

Text CreateTempDirectory() {
  const Text Folder = platform::CreatePrivateTempFolder();
  // On failure an earlier folder stays recorded and can still be removed.
  if (!Folder.empty()) TempDirectory = Folder;
  return Folder;
}

void FileUtilsStart() { TempDirectory.clear(); }

void FileUtilsFinish() {
  RemoveTempDirectory();
  TempDirectory.clear();
}

#pragma once
// A one-level snapshot of the visible files and sub-folders of one folder.
// The snapshot is taken by SetDirectory and Refresh and does not follow
// later changes on disk. Lists handed out are the caller's own copies.
#include "core/StringList.h"
#include "core/Text.h"

class TDirectoryReader {
 public:
  TDirectoryReader() = default;
  virtual ~TDirectoryReader() = default;

  // Sets the folder (a delimiter is appended unless it ends with one; an
  // empty text becomes the root) and lists it.
  void SetDirectory(const Text& ADir);
  // Lists the same folder again. Hidden, system and volume-label entries are
  // left out; a folder that cannot be listed gives empty lists.
  void Refresh();

  // Full paths in the order the system delivered them, each with the low
  // 32 bits of its size as associated number.
  TStringList Files() const { return FFiles; }
  // Paths whose extension (from the name's last dot, dot included; empty
  // without a dot) equals AExt, ASCII letter case ignored.
  TStringList FilesByExtension(const Text& AExt) const;
  // Paths whose file name starts with AStr (ASCII letter case ignored) and,
  // when AExt is not empty, whose extension matches as above.
  TStringList FilesStartingWith(const Text& AStr, const Text& AExt) const;
  // Full paths of the sub-folders, each ending with the delimiter.
  TStringList SubDirectories() const { return FDirectories; }

 private:
  TStringList FFiles;
  TStringList FDirectories;
  Text FDir;
};

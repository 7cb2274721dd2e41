/*
 * Lists one folder into two lists, files and sub-folders, and filters the file list by name.
 * SetDirectory stores the folder and calls Refresh, the one place that asks the system; the
 * filters work on the stored lists and never touch the disk. Both lists hold full paths, so the
 * filters take the file name off each path before comparing.
 */
#include "files/DirectoryReader.h"

#include <vector>

#include "platform/Folders.h"
#include "platform/PathText.h"

namespace {

// Every name, with or without a dot, and every kind of entry; what to skip
// is decided below.
const Text SearchPattern = u"*.*";
constexpr uint32_t SearchMask = 0x1FF;
constexpr uint32_t SkippedAttributes = platform::faHidden | platform::faSysFile | platform::faVolumeID;

Text LowerExtension(const Text& APath) {
  const Text Name = platform::ExtractFileName(APath);
  // Searched in the name alone, so a dot in a folder's name does not count.
  const size_t Dot = Name.rfind(u'.');
  return Dot == Text::npos ? Text() : AsciiLowerCase(Name.substr(Dot));
}

}  // namespace

void TDirectoryReader::SetDirectory(const Text& ADir) {
  FDir = platform::IncludeTrailingPathDelimiter(ADir);
  Refresh();
}

void TDirectoryReader::Refresh() {
  // Emptied before the search, so a failed one leaves no entries of an earlier listing.
  FFiles.Clear();
  FDirectories.Clear();
  std::vector<platform::TFolderEntry> Entries;
  if (!platform::FindEntries(FDir + SearchPattern, SearchMask, Entries)) return;
  for (const platform::TFolderEntry& Entry : Entries) {
    if ((Entry.Attributes & SkippedAttributes) != 0) continue;
    if ((Entry.Attributes & platform::faDirectory) != 0) {
      if (Entry.Name != u"." && Entry.Name != u"..") FDirectories.Add(FDir + Entry.Name + platform::PathDelim);
    } else {
      // Sizes wrap at 4 GiB: 5 GiB + 7 bytes is stored as 1073741831.
      FFiles.AddObject(FDir + Entry.Name, static_cast<int64_t>(Entry.Size & 0xFFFFFFFFu));
    }
  }
}

TStringList TDirectoryReader::FilesByExtension(const Text& AExt) const {
  TStringList Result;
  const Text Wanted = AsciiLowerCase(AExt);
  // Add gives the copied paths the number 0; the sizes stay in FFiles.
  for (int32_t I = 0; I < FFiles.Count(); ++I)
    if (LowerExtension(FFiles.Strings(I)) == Wanted) Result.Add(FFiles.Strings(I));
  return Result;
}

TStringList TDirectoryReader::FilesStartingWith(const Text& AStr, const Text& AExt) const {
  TStringList Result;
  const Text Wanted = AsciiLowerCase(AExt);
  for (int32_t I = 0; I < FFiles.Count(); ++I) {
    const Text Path = FFiles.Strings(I);
    const Text Name = platform::ExtractFileName(Path);
    if (AStr.size() > Name.size() || !SameTextAscii(Name.substr(0, AStr.size()), AStr)) continue;
    // An empty AExt accepts any extension here, while in FilesByExtension it selects names without
    // a dot.
    if (!AExt.empty() && LowerExtension(Path) != Wanted) continue;
    Result.Add(Path);
  }
  return Result;
}

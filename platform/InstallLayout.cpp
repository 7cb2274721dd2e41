#include "platform/InstallLayout.h"

#include "platform/Files.h"
#include "platform/PathText.h"

namespace platform {

Text SharedDataFile(const Text& AProgram, const Text& ARelative) {
  Text Folder = ExcludeTrailingPathDelimiter(ExtractFilePath(AProgram));
  // The prefix is the folder above the program's, or the one above that.
  for (int Up = 0; Up < 2; ++Up) {
    const size_t Parent = Folder.find_last_of(PathDelim);
    if (Parent == Text::npos) return Text();
    Folder = Folder.substr(0, Parent);
    const Text File = Folder + PathDelim + u"share" + PathDelim + ARelative;
    if (FileExists(File)) return File;
  }
  return Text();
}

}  // namespace platform

// The file utilities on a real tree, for bench/files/run.sh:
//   FilesBench empty FOLDER    empties FOLDER recursively
//   FilesBench list FOLDER     lists FOLDER and prints the number of files
#include <cstdio>
#include <cstring>

#include "files/DirectoryReader.h"
#include "files/FileUtilities.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const Text Folder = Utf8ToText(argv[2]);
  if (std::strcmp(argv[1], "empty") == 0) {
    EmptyDirectory(Folder, true);
    return 0;
  }
  if (std::strcmp(argv[1], "list") == 0) {
    TDirectoryReader Reader;
    Reader.SetDirectory(Folder);
    std::printf("%d\n", Reader.Files().Count());
    return 0;
  }
  return 2;
}

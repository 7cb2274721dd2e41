// Stands in for a suite program: records its argv and current folder.
#include <unistd.h>

#include <string>

#include "tests/suite/SuiteRecord.h"

int main(int argc, char** argv) {
  std::string Record = "argc=" + std::to_string(argc) + "\n";
  for (int I = 0; I < argc; ++I) Record += "arg" + std::to_string(I) + "=" + argv[I] + "\n";
  char Folder[4096];
  Record += "cwd=" + std::string(::getcwd(Folder, sizeof Folder) != nullptr ? Folder : "?") + "\n";
  char Self[4096];
  const ssize_t Length = ::readlink("/proc/self/exe", Self, sizeof Self - 1);
  suite_record::Publish(std::string(Self, Length > 0 ? static_cast<size_t>(Length) : 0), Record);
  return 0;
}

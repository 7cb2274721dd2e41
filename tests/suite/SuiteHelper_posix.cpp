// Stands in for a suite program: records its argv and current folder. With
// KAL_SUITE_STAYS set in its environment it records its process id too and
// then stays running, as a real suite program would, until it is ended.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/suite/SuiteRecord.h"

int main(int argc, char** argv) {
  std::string Record = "argc=" + std::to_string(argc) + "\n";
  for (int I = 0; I < argc; ++I) Record += "arg" + std::to_string(I) + "=" + argv[I] + "\n";
  char Folder[4096];
  Record += "cwd=" + std::string(::getcwd(Folder, sizeof Folder) != nullptr ? Folder : "?") + "\n";
  const bool Stays = std::getenv("KAL_SUITE_STAYS") != nullptr;
  if (Stays) Record += "pid=" + std::to_string(::getpid()) + "\n";
  char Self[4096];
  const ssize_t Length = ::readlink("/proc/self/exe", Self, sizeof Self - 1);
  suite_record::Publish(std::string(Self, Length > 0 ? static_cast<size_t>(Length) : 0), Record);
  if (Stays)
    for (;;) ::pause();
  return 0;
}

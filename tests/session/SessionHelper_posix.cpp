// Stands in for a running suite session: "polite" ends on a close request
// (SIGTERM), "stubborn" ignores it. Writes "<program>.ready" beside itself
// once it is listening.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (std::strcmp(argv[1], "stubborn") == 0) ::signal(SIGTERM, SIG_IGN);
  char Self[4096];
  const ssize_t Length = ::readlink("/proc/self/exe", Self, sizeof Self - 1);
  if (Length <= 0) return 3;
  std::ofstream(std::string(Self, static_cast<size_t>(Length)) + ".ready") << ::getpid();
  for (;;) ::pause();
}

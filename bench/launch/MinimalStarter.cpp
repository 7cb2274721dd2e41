// The floor for a launch: start the suite program with the same arguments
// and folder as the launcher would, and nothing else.
#include <spawn.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 4) return 2;  // program, its folder, its /OPEN= argument
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addchdir_np(&Actions, argv[2]);
  char* Args[] = {argv[1], argv[3], nullptr};
  pid_t Child;
  return posix_spawn(&Child, argv[1], &Actions, nullptr, Args, environ) == 0 ? 0 : 1;
}

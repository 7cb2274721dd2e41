#pragma once
// The desktop's notice that a program it started is still starting: the
// busy cursor after a double-click, which the desktop shows until the
// program says it has started (or a timeout). The launcher's work is the
// start, so it holds the notice for its whole run and ends it as it ends;
// the programs it starts do not inherit it, so none ends it early or
// keeps it. A Wayland activation token is another matter: a window uses it
// up, and the launcher has none, so it is left to the programs started (the
// one whose window appears can use it). Windows shows its own busy cursor:
// there this does nothing.
namespace platform {

class TStartupNotice {
 public:
  // Takes the notice this process was given out of its environment.
  TStartupNotice();
  // Ends it.
  ~TStartupNotice();
  TStartupNotice(const TStartupNotice&) = delete;
  TStartupNotice& operator=(const TStartupNotice&) = delete;
};

}  // namespace platform

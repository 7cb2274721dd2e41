// Answers a message box from inside a Wine prefix, for the tests that run
// the Windows launcher under Wine from Linux:
//   BoxAnswer <title> Yes|No|OK [seconds]
// waits for a message box with exactly that title (120 seconds unless
// told: a Wine that starts in a new prefix takes a while), presses that
// button by a window message, waits for the box to go, and writes the box's
// message to standard output. Exit code 0 then; otherwise 1 with the reason
// on standard error. A window message needs no focus, where a key sent on
// the X display went to whatever window had it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/MessageBoxes_win32.h"

namespace {

using namespace e2e::boxes;

void Write(FILE* AStream, const Text& AText) {
  const std::string Bytes = TextToUtf8(AText);
  std::fwrite(Bytes.data(), 1, Bytes.size(), AStream);
  std::fflush(AStream);
}

int Fail(const Text& AReason) {
  Write(stderr, u"BoxAnswer: " + AReason + u"\n");
  return 1;
}

// Whether the condition came true before the deadline, looked at every 50 ms.
template <typename TCondition>
bool WaitFor(ULONGLONG ADeadline, TCondition ACondition) {
  for (;;) {
    if (ACondition()) return true;
    if (::GetTickCount64() >= ADeadline) return false;
    ::Sleep(50);
  }
}

}  // namespace

int wmain(int ACount, wchar_t** AArguments) {
  if (ACount < 3 || ACount > 4) return Fail(u"usage: BoxAnswer <title> Yes|No|OK [seconds]");
  const Text Title = platform::win32::FromWide(AArguments[1]);
  const Text Answer = platform::win32::FromWide(AArguments[2]);
  const int Button = Answer == u"Yes" ? IDYES : Answer == u"No" ? IDNO : Answer == u"OK" ? IDOK : 0;
  if (Button == 0) return Fail(u"the answer \"" + Answer + u"\" is none of Yes, No, OK");
  const long Seconds = ACount == 4 ? std::wcstol(AArguments[3], nullptr, 10) : 120;
  if (Seconds <= 0) return Fail(u"the seconds to wait are not a positive number");
  const ULONGLONG Deadline = ::GetTickCount64() + static_cast<ULONGLONG>(Seconds) * 1000;

  HWND Box = nullptr;
  if (!WaitFor(Deadline, [&] { return (Box = FindTitled(Title)) != nullptr; }))
    return Fail(u"no box \"" + Title + u"\" showed within " + IntToText(Seconds) + u" s; windows shown:\n" +
                VisibleTitles());
  const Text Said = Message(Box);
  if (!Press(Box, Button)) return Fail(u"the box \"" + Title + u"\" (" + Said + u") has no button " + Answer);
  if (!WaitFor(Deadline, [&] { return !Shows(Box); }))
    return Fail(u"the box \"" + Title + u"\" stayed after " + Answer);
  Write(stdout, Said + u"\n");
  return 0;
}

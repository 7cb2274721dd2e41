/*
 * Finds a dialog box among the top-level windows, reads its text and answers it. Both finders pass
 * a stack-held TSearch through EnumWindows to one callback, which leaves the first match in it.
 * The handle found then serves the reading and pressing functions, which keep no state between
 * calls.
 */
#include "tests/e2e/MessageBoxes_win32.h"

#include <string>
#include <vector>

namespace e2e::boxes {

namespace {

using platform::win32::FromWide;

// A message box's text sits in its static control of this id.
constexpr int MessageTextId = 0xFFFF;

bool IsBox(HWND AWindow) {
  wchar_t ClassName[64] = {};
  ::GetClassNameW(AWindow, ClassName, 64);
  return ::IsWindowVisible(AWindow) && std::wstring(ClassName) == L"#32770";
}

// A non-null Title decides alone and ProcessId is then ignored; the pointer is borrowed for the
// length of the enumeration.
struct TSearch {
  uint32_t ProcessId = 0;
  const Text* Title = nullptr;
  HWND Box = nullptr;
};

BOOL CALLBACK Look(HWND AWindow, LPARAM AParam) {
  auto* Search = reinterpret_cast<TSearch*>(AParam);
  if (!IsBox(AWindow)) return TRUE;
  if (Search->Title != nullptr) {
    if (WindowText(AWindow) != *Search->Title) return TRUE;
  } else {
    DWORD Owner = 0;
    ::GetWindowThreadProcessId(AWindow, &Owner);
    if (Owner != Search->ProcessId) return TRUE;
  }
  Search->Box = AWindow;
  // FALSE ends the enumeration, so the first match wins; without one, Box stays null.
  return FALSE;
}

BOOL CALLBACK CollectTitle(HWND AWindow, LPARAM AParam) {
  if (::IsWindowVisible(AWindow)) *reinterpret_cast<Text*>(AParam) += WindowText(AWindow) + u"\n";
  return TRUE;
}

}  // namespace

HWND FindOfProcess(uint32_t AProcessId) {
  TSearch Search;
  Search.ProcessId = AProcessId;
  ::EnumWindows(&Look, reinterpret_cast<LPARAM>(&Search));
  return Search.Box;
}

HWND FindTitled(const Text& ATitle) {
  TSearch Search;
  Search.Title = &ATitle;
  ::EnumWindows(&Look, reinterpret_cast<LPARAM>(&Search));
  return Search.Box;
}

Text WindowText(HWND AWindow) {
  // One more for the terminating null: "Confirm" has length 7, takes 8 characters, and the 7
  // copied are converted.
  std::vector<wchar_t> Buffer(static_cast<size_t>(::GetWindowTextLengthW(AWindow)) + 1);
  const int Length = ::GetWindowTextW(AWindow, Buffer.data(), static_cast<int>(Buffer.size()));
  return FromWide(Buffer.data(), static_cast<size_t>(Length > 0 ? Length : 0));
}

Text Message(HWND ABox) {
  const HWND Static = ::GetDlgItem(ABox, MessageTextId);
  return Static != nullptr ? WindowText(Static) : Text();
}

bool IsQuestion(HWND ABox) { return ::GetDlgItem(ABox, IDNO) != nullptr; }

bool Press(HWND ABox, int AButton) {
  const HWND Button = ::GetDlgItem(ABox, AButton);
  if (Button == nullptr) return false;
  // Posted, not sent: true means the click was queued, and the box may still be showing.
  return ::PostMessageW(ABox, WM_COMMAND, MAKEWPARAM(AButton, BN_CLICKED), reinterpret_cast<LPARAM>(Button)) != 0;
}

bool Shows(HWND ABox) { return ::IsWindow(ABox) && ::IsWindowVisible(ABox); }

Text VisibleTitles() {
  Text Titles;
  ::EnumWindows(&CollectTitle, reinterpret_cast<LPARAM>(&Titles));
  return Titles;
}

}  // namespace e2e::boxes

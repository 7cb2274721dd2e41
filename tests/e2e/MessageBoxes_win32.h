#pragma once
// The launcher's message boxes as the Windows-side tests find, read and
// answer them: by window messages to the box's buttons, which reach the box
// whatever window has the focus.
#include <cstdint>

#include "core/Text.h"
#include "platform/win32/WindowsSupport.h"

namespace e2e::boxes {

// A visible message box of that process; nullptr when it shows none.
HWND FindOfProcess(uint32_t AProcessId);

// A visible message box of any process with exactly that title; nullptr
// when none shows.
HWND FindTitled(const Text& ATitle);

Text WindowText(HWND AWindow);

// The box's message; empty for a window that is no message box.
Text Message(HWND ABox);

bool IsQuestion(HWND ABox);

// Presses the button of that dialog id (IDOK, IDYES, IDNO, ...); false when
// the box has no such button.
bool Press(HWND ABox, int AButton);

// Whether the box is still on the screen: an answered box stays a moment.
bool Shows(HWND ABox);

// The titles of the visible top-level windows, one a line: what showed
// instead of a box that was looked for.
Text VisibleTitles();

}  // namespace e2e::boxes

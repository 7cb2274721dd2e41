#pragma once
// How a message box reaches a user on Linux: on a terminal, the text on
// stderr and the answer read from it; with no terminal but a display, zenity
// or kdialog when installed, else xmessage (any X display has it with the
// X utilities); otherwise the text on stderr and No to every question.
#include "core/Text.h"
#include "platform/Services.h"

namespace platform::posix {

int ShowMessage(const Text& ATitle, const Text& AMessage, TMsgDlgType AKind, TMsgDlgButtons AButtons);

}  // namespace platform::posix

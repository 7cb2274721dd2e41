#pragma once
// Process-wide identity values, set once while the program starts and
// released at exit. Nothing in the launcher reads them.
#include <cstdint>

#include "core/Text.h"
#include "platform/Services.h"

namespace S_BASE {

extern Text BaseText1;  // the program's name: the executable's file name without extension
extern Text BaseText2;  // copy of BaseText1
extern Text BaseText3;  // copy of BaseText1
extern Text BaseText4;
extern Text BaseText5;
extern Text BaseText6;  // never assigned
extern Text BaseText7;  // never assigned
extern int16_t BaseWord;
extern int32_t BaseNumber;
// The UI toolkit's application object: here the system services. Not owned.
extern platform::TSystemServices* BaseAppObject;
extern Text BaseUserName;
extern Text BaseComputerName;

// The login name of the user the process runs as, or "Unknown".
Text QueryUserName();
// The computer's name, or "Unknown".
Text QueryComputerName();

// The unit's start and finish, in the program's start and exit order.
void Start();
void Finish();

}  // namespace S_BASE

/*
 * Fills the process-wide globals from the system services in Start and empties the texts in
 * Finish. The program name comes from the executable's path, while the user and computer names go
 * through one shared query helper that falls back to "Unknown".
 */
#include "base/SessionIdentity.h"

#include "platform/OwnProcess.h"
#include "platform/PathText.h"

namespace S_BASE {

Text BaseText1;
Text BaseText2;
Text BaseText3;
Text BaseText4;
Text BaseText5;
Text BaseText6;
Text BaseText7;
int16_t BaseWord = 0;
int32_t BaseNumber = 0;
platform::TSystemServices* BaseAppObject = nullptr;
Text BaseUserName;
Text BaseComputerName;

namespace {

// Characters, the terminator included: names of up to 45 characters fit.
constexpr uint32_t NameBufferSize = 46;

Text QueryName(bool (platform::TSystemServices::*AQuery)(char16_t*, uint32_t)) {
  char16_t Buffer[NameBufferSize] = {};
  if (!(platform::Services().*AQuery)(Buffer, NameBufferSize)) return u"Unknown";
  return Text(Buffer);
}

Text ProgramName() {
  const Text Name = platform::ExtractFileName(platform::ExecutablePath());
  // Only the last dot counts: tool.v2.exe gives tool.v2, and a name without a dot stays whole.
  const size_t Dot = Name.rfind(u'.');
  return Dot == Text::npos ? Name : Name.substr(0, Dot);
}

}  // namespace

Text QueryUserName() { return QueryName(&platform::TSystemServices::ReadLoginName); }

Text QueryComputerName() { return QueryName(&platform::TSystemServices::ReadComputerName); }

void Start() {
  BaseText1 = ProgramName();
  BaseText2 = BaseText1;
  BaseText3 = BaseText1;
  BaseText4.clear();
  BaseText5.clear();
  BaseWord = 0;
  BaseNumber = 65535;
  BaseAppObject = &platform::Services();
  BaseUserName = QueryUserName();
  BaseComputerName = QueryComputerName();
}

void Finish() {
  // The two numbers and BaseAppObject keep their values. clear alone may leave the buffer
  // allocated, hence the shrink request after it.
  for (Text* Value : {&BaseText1, &BaseText2, &BaseText3, &BaseText4, &BaseText5, &BaseText6, &BaseText7,
                      &BaseUserName, &BaseComputerName}) {
    Value->clear();
    Value->shrink_to_fit();
  }
}

}  // namespace S_BASE

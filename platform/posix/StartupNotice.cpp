#include "platform/StartupNotice.h"

#include <cstdlib>
#include <string>

#include "platform/posix/XDisplay.h"

namespace platform {

namespace {

// The notice this process was given: the desktop's startup identifier.
std::string& NoticeId() {
  static std::string Id;
  return Id;
}

// A value of a startup message: quoted where it holds a blank, a quote or
// a backslash, and those escaped.
std::string MessageValue(const std::string& AValue) {
  if (AValue.find_first_of(" \"\\") == std::string::npos) return AValue;
  std::string Result = "\"";
  for (const char C : AValue) {
    if (C == '"' || C == '\\') Result += '\\';
    Result += C;
  }
  return Result + "\"";
}

// "remove: ID=..." to the root window of the X display, in pieces of 20
// bytes: the first of type _NET_STARTUP_INFO_BEGIN, the rest
// _NET_STARTUP_INFO, the whole ending in a zero byte.
void EndOnX(const std::string& AId) {
  const char* Name = std::getenv("DISPLAY");
  if (Name == nullptr || *Name == '\0') return;
  std::optional<posix::TXDisplay> Display = posix::TXDisplay::Open(Name);
  if (!Display) return;
  const uint32_t Begin = Display->InternAtom("_NET_STARTUP_INFO_BEGIN");
  const uint32_t More = Display->InternAtom("_NET_STARTUP_INFO");
  const uint32_t Window = Display->CreateHiddenWindow();
  if (Begin == 0 || More == 0 || Window == 0) return;
  std::string Message = "remove: ID=" + MessageValue(AId);
  Message += '\0';
  for (size_t At = 0; At < Message.size(); At += 20)
    if (!Display->SendToRoot(Window, At == 0 ? Begin : More, Message.substr(At, 20))) break;
  Display->DestroyWindow(Window);
  Display->Sync();
}

}  // namespace

TStartupNotice::TStartupNotice() {
  if (const char* Id = std::getenv("DESKTOP_STARTUP_ID"); Id != nullptr && *Id != '\0') NoticeId() = Id;
  ::unsetenv("DESKTOP_STARTUP_ID");
}

TStartupNotice::~TStartupNotice() {
  if (!NoticeId().empty()) EndOnX(NoticeId());
  NoticeId().clear();
}

}  // namespace platform

#include "platform/posix/XDisplay.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform::posix {

namespace {

// A server that does not answer within this is taken for none.
constexpr int AnswerMilliseconds = 2000;

// The requests are in this client's byte order, LSB first ("l").
void Put16(std::string& AInto, uint32_t AValue) {
  AInto += static_cast<char>(AValue & 0xFF);
  AInto += static_cast<char>((AValue >> 8) & 0xFF);
}

void Put32(std::string& AInto, uint32_t AValue) {
  Put16(AInto, AValue & 0xFFFF);
  Put16(AInto, AValue >> 16);
}

uint32_t Get8(const std::string& AFrom, size_t AAt) {
  return AAt < AFrom.size() ? static_cast<unsigned char>(AFrom[AAt]) : 0;
}
uint32_t Get16(const std::string& AFrom, size_t AAt) { return Get8(AFrom, AAt) | Get8(AFrom, AAt + 1) << 8; }
uint32_t Get32(const std::string& AFrom, size_t AAt) { return Get16(AFrom, AAt) | Get16(AFrom, AAt + 2) << 16; }

size_t Padded(size_t ACount) { return (ACount + 3) & ~size_t{3}; }

void PutPadded(std::string& AInto, std::string_view ABytes) {
  AInto.append(ABytes);
  AInto.append(Padded(ABytes.size()) - ABytes.size(), '\0');
}

// The local socket of display number ANumber: the one in the file system,
// else the abstract one of the same name.
int ConnectLocal(const std::string& ANumber) {
  const std::string Path = "/tmp/.X11-unix/X" + ANumber;
  for (const bool Abstract : {false, true}) {
    const int Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0) return -1;
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    const size_t Start = Abstract ? 1 : 0;
    if (Path.size() + Start >= sizeof(Address.sun_path)) {
      ::close(Socket);
      return -1;
    }
    std::memcpy(Address.sun_path + Start, Path.data(), Path.size());
    const socklen_t Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Start + Path.size() + (Abstract ? 0 : 1));
    if (::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), Length) == 0) return Socket;
    ::close(Socket);
  }
  return -1;
}

// The MIT-MAGIC-COOKIE-1 of this machine's display ANumber from the
// authority file; empty when it holds none.
std::string Cookie(const std::string& ANumber) {
  const char* File = std::getenv("XAUTHORITY");
  std::string Path = File != nullptr && *File != '\0' ? File : "";
  if (Path.empty()) {
    const char* Home = std::getenv("HOME");
    if (Home == nullptr) return std::string();
    Path = std::string(Home) + "/.Xauthority";
  }
  std::ifstream Stream(Path, std::ios::binary);
  const std::string Bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
  char Host[256] = {};
  ::gethostname(Host, sizeof Host - 1);
  // Entries: family, then address, display number, name and data, each
  // counted by a 16-bit length; all big-endian.
  size_t At = 0;
  const auto Big16 = [&](size_t APos) { return Get8(Bytes, APos) << 8 | Get8(Bytes, APos + 1); };
  const auto Field = [&](std::string& AValue) {
    if (At + 2 > Bytes.size()) return false;
    const size_t Length = Big16(At);
    if (At + 2 + Length > Bytes.size()) return false;
    AValue = Bytes.substr(At + 2, Length);
    At += 2 + Length;
    return true;
  };
  while (At + 2 <= Bytes.size()) {
    const uint32_t Family = Big16(At);
    At += 2;
    std::string Address, Number, Name, Data;
    if (!Field(Address) || !Field(Number) || !Field(Name) || !Field(Data)) break;
    constexpr uint32_t FamilyLocal = 256, FamilyWild = 65535;
    const bool Here = (Family == FamilyLocal && Address == Host) || Family == FamilyWild;
    if (Here && (Number.empty() || Number == ANumber) && Name == "MIT-MAGIC-COOKIE-1") return Data;
  }
  return std::string();
}

}  // namespace

std::optional<TXDisplay> TXDisplay::Open(std::string_view ADisplay) {
  // [host]:number[.screen]; only this machine's displays, over their socket.
  const size_t Colon = ADisplay.rfind(':');
  if (Colon == std::string_view::npos) return std::nullopt;
  const std::string_view Host = ADisplay.substr(0, Colon);
  if (!Host.empty() && Host != "unix") return std::nullopt;
  const std::string_view Rest = ADisplay.substr(Colon + 1);
  const std::string Number(Rest.substr(0, Rest.find('.')));
  if (Number.empty() || Number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int Screen = Rest.find('.') == std::string_view::npos ? 0 : std::atoi(std::string(Rest.substr(Rest.find('.') + 1)).c_str());
  const int Socket = ConnectLocal(Number);
  if (Socket < 0) return std::nullopt;
  TXDisplay Display(Socket);
  const std::string Secret = Cookie(Number);
  if (!Display.Setup(Secret.empty() ? "" : "MIT-MAGIC-COOKIE-1", Secret, Screen)) return std::nullopt;
  return Display;
}

TXDisplay::TXDisplay(TXDisplay&& AOther) noexcept
    : FSocket(AOther.FSocket), FRoot(AOther.FRoot), FIdBase(AOther.FIdBase), FIdMask(AOther.FIdMask),
      FNextId(AOther.FNextId) {
  AOther.FSocket = -1;
}

TXDisplay::~TXDisplay() {
  if (FSocket >= 0) ::close(FSocket);
}

bool TXDisplay::Setup(const std::string& ACookieName, const std::string& ACookie, int AScreen) {
  std::string Request = "l";
  Request += '\0';
  Put16(Request, 11);
  Put16(Request, 0);
  Put16(Request, static_cast<uint32_t>(ACookieName.size()));
  Put16(Request, static_cast<uint32_t>(ACookie.size()));
  Put16(Request, 0);
  PutPadded(Request, ACookieName);
  PutPadded(Request, ACookie);
  std::string Head(8, '\0');
  if (!Send(Request) || !Receive(Head.data(), Head.size())) return false;
  std::string Info(Get16(Head, 6) * 4, '\0');
  if (!Receive(Info.data(), Info.size()) || Get8(Head, 0) != 1) return false;
  FIdBase = Get32(Info, 4);
  FIdMask = Get32(Info, 8);
  const uint32_t Screens = Get8(Info, 20);
  size_t At = 32 + Padded(Get16(Info, 16)) + 8 * Get8(Info, 21);
  for (uint32_t Index = 0; Index < Screens && At + 40 <= Info.size(); ++Index) {
    if (static_cast<int>(Index) == AScreen) {
      FRoot = Get32(Info, At);
      return FRoot != 0;
    }
    const uint32_t Depths = Get8(Info, At + 39);
    At += 40;
    for (uint32_t Depth = 0; Depth < Depths && At + 8 <= Info.size(); ++Depth) At += 8 + 24 * Get16(Info, At + 2);
  }
  return false;
}

bool TXDisplay::Send(const std::string& ARequest) {
  size_t Sent = 0;
  while (Sent < ARequest.size()) {
    pollfd Ready{FSocket, POLLOUT, 0};
    if (::poll(&Ready, 1, AnswerMilliseconds) <= 0) return false;
    const ssize_t Count = ::send(FSocket, ARequest.data() + Sent, ARequest.size() - Sent, MSG_NOSIGNAL);
    if (Count < 0 && errno == EINTR) continue;
    if (Count <= 0) return false;
    Sent += static_cast<size_t>(Count);
  }
  return true;
}

bool TXDisplay::Receive(char* ABuffer, size_t ACount) {
  size_t Got = 0;
  while (Got < ACount) {
    pollfd Ready{FSocket, POLLIN, 0};
    if (::poll(&Ready, 1, AnswerMilliseconds) <= 0) return false;
    const ssize_t Count = ::recv(FSocket, ABuffer + Got, ACount - Got, 0);
    if (Count < 0 && errno == EINTR) continue;
    if (Count <= 0) return false;
    Got += static_cast<size_t>(Count);
  }
  return true;
}

std::optional<std::string> TXDisplay::Reply() {
  while (true) {
    std::string Packet(32, '\0');
    if (!Receive(Packet.data(), Packet.size())) return std::nullopt;
    const uint32_t Kind = Get8(Packet, 0);
    if (Kind == 0) return std::nullopt;  // an error
    if (Kind != 1) continue;             // an event
    std::vector<char> More(Get32(Packet, 4) * 4);
    if (!More.empty() && !Receive(More.data(), More.size())) return std::nullopt;
    return Packet;
  }
}

uint32_t TXDisplay::InternAtom(std::string_view AName) {
  std::string Request;
  Request += static_cast<char>(16);
  Request += '\0';  // made when missing
  Put16(Request, static_cast<uint32_t>(2 + Padded(AName.size()) / 4));
  Put16(Request, static_cast<uint32_t>(AName.size()));
  Put16(Request, 0);
  PutPadded(Request, AName);
  if (!Send(Request)) return 0;
  const std::optional<std::string> Answer = Reply();
  return Answer ? Get32(*Answer, 8) : 0;
}

uint32_t TXDisplay::CreateHiddenWindow() {
  const uint32_t Window = FIdBase | (FNextId++ & FIdMask);
  std::string Request;
  Request += static_cast<char>(1);
  Request += '\0';  // depth: an input-only window has none
  Put16(Request, 8);
  Put32(Request, Window);
  Put32(Request, FRoot);
  Put32(Request, 0);  // x, y
  Put16(Request, 1);  // width, height
  Put16(Request, 1);
  Put16(Request, 0);  // border
  Put16(Request, 2);  // InputOnly
  Put32(Request, 0);  // the parent's visual
  Put32(Request, 0);  // no attributes
  return Send(Request) ? Window : 0;
}

void TXDisplay::DestroyWindow(uint32_t AWindow) {
  std::string Request;
  Request += static_cast<char>(4);
  Request += '\0';
  Put16(Request, 2);
  Put32(Request, AWindow);
  Send(Request);
}

bool TXDisplay::SendToRoot(uint32_t AWindow, uint32_t AType, std::string_view ATwentyBytes) {
  constexpr uint32_t PropertyChangeMask = 1u << 22;
  constexpr char ClientMessage = 33;
  std::string Request;
  Request += static_cast<char>(25);
  Request += '\0';  // not propagated
  Put16(Request, 11);
  Put32(Request, FRoot);
  Put32(Request, PropertyChangeMask);
  Request += ClientMessage;
  Request += static_cast<char>(8);  // format: bytes
  Put16(Request, 0);
  Put32(Request, AWindow);
  Put32(Request, AType);
  std::string Data(ATwentyBytes.substr(0, 20));
  Data.resize(20, '\0');
  Request += Data;
  return Send(Request);
}

bool TXDisplay::Sync() {
  std::string Request;
  Request += static_cast<char>(43);  // GetInputFocus: a request with a reply
  Request += '\0';
  Put16(Request, 1);
  return Send(Request) && Reply().has_value();
}

}  // namespace platform::posix

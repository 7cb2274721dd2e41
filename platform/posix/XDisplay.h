#pragma once
// A connection to an X display, as far as the launcher talks X: atoms, a
// window of its own and client messages to the root window. Our own client
// of the X11 protocol on the local socket (no X library is needed to run
// the launcher); every wait for the server is bounded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

class TXDisplay {
 public:
  // Connects to the display DISPLAY names, with the cookie from
  // XAUTHORITY (or ~/.Xauthority) where it holds one; none when the display
  // is not a local one or does not answer.
  static std::optional<TXDisplay> Open(std::string_view ADisplay);
  TXDisplay(TXDisplay&& AOther) noexcept;
  TXDisplay& operator=(TXDisplay&&) = delete;
  ~TXDisplay();

  uint32_t Root() const { return FRoot; }
  // 0 on failure.
  uint32_t InternAtom(std::string_view AName);
  // An input-only window of this client's, never shown; 0 on failure.
  uint32_t CreateHiddenWindow();
  void DestroyWindow(uint32_t AWindow);
  // A client message of format 8 (20 bytes of data) to the root window, for
  // whoever watches its property changes.
  bool SendToRoot(uint32_t AWindow, uint32_t AType, std::string_view ATwentyBytes);
  // Waits until the server has handled every request so far.
  bool Sync();

 private:
  explicit TXDisplay(int ASocket) : FSocket(ASocket) {}
  bool Setup(const std::string& ACookieName, const std::string& ACookie, int AScreen);
  bool Send(const std::string& ARequest);
  bool Receive(char* ABuffer, size_t ACount);
  // The reply to the last request, its first 32 bytes; errors and events
  // on the way are passed over.
  std::optional<std::string> Reply();

  int FSocket = -1;
  uint32_t FRoot = 0;
  uint32_t FIdBase = 0;
  uint32_t FIdMask = 0;
  uint32_t FNextId = 1;
};

}  // namespace platform::posix

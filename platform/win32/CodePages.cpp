#include "platform/CodePages.h"

#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {

// The longest character of any code page the system converts.
constexpr size_t LongestCharacter = 4;

class TWindowsCodePage final : public TCodePage {
 public:
  TWindowsCodePage(UINT ANumber, DWORD AFlags) : FNumber(ANumber), FFlags(AFlags) {}

  size_t Decode(std::string_view ABytes, Text& AText) override {
    if (Convert(ABytes, AText)) return ABytes.size();
    // Character by character, each the fewest bytes that convert, up to the
    // one that does not.
    size_t At = 0;
    while (At < ABytes.size()) {
      size_t Length = 1;
      while (Length <= LongestCharacter && At + Length <= ABytes.size() && !Convert(ABytes.substr(At, Length), AText))
        ++Length;
      if (Length > LongestCharacter || At + Length > ABytes.size()) break;
      At += Length;
    }
    return At;
  }

 private:
  // Appends ABytes converted whole; false, appending nothing, when a byte
  // does not convert.
  bool Convert(std::string_view ABytes, Text& AText) const {
    if (ABytes.empty()) return true;
    const int Size = static_cast<int>(ABytes.size());
    const int Length = ::MultiByteToWideChar(FNumber, FFlags, ABytes.data(), Size, nullptr, 0);
    if (Length <= 0) return false;
    const size_t Start = AText.size();
    AText.resize(Start + static_cast<size_t>(Length));
    ::MultiByteToWideChar(FNumber, FFlags, ABytes.data(), Size, reinterpret_cast<wchar_t*>(&AText[Start]), Length);
    return true;
  }

  UINT FNumber;
  DWORD FFlags;
};

}  // namespace

std::unique_ptr<TCodePage> TCodePage::Open(uint16_t ANumber) {
  if (ANumber == 0 || !::IsValidCodePage(ANumber)) return nullptr;
  // A few code pages refuse to report bytes they do not map.
  DWORD Flags = MB_ERR_INVALID_CHARS;
  if (::MultiByteToWideChar(ANumber, Flags, "A", 1, nullptr, 0) == 0 && ::GetLastError() == ERROR_INVALID_FLAGS) Flags = 0;
  return std::make_unique<TWindowsCodePage>(ANumber, Flags);
}

}  // namespace platform

#pragma once
// A table's texts as UTF-8: through the code page its header names (or the
// one asked for), or, where none is named, through the ANSI code page as the
// launcher's reader decodes them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Text.h"
#include "platform/CodePages.h"

// What PdxDump says of a code page ACodePage (its number as given) that the
// system cannot decode.
inline std::string NoConversionFor(const std::string& ACodePage) {
  return "the system has no conversion for code page " + ACodePage;
}

class TTableText {
 public:
  // ACodePage 0: the ANSI code page; so too a code page the system does not
  // know (Known() tells).
  explicit TTableText(uint16_t ACodePage);

  bool Known() const { return FCodePage != nullptr || FAsked == 0; }
  // The code page texts are decoded from; 0 for the ANSI code page.
  uint16_t CodePage() const { return FCodePage ? FAsked : 0; }

  // ABytes as UTF-8. A byte the code page does not map (or that starts a
  // character cut short) is written as the four characters \xNN, NN its
  // value in upper-case hexadecimal.
  std::string Utf8(std::string_view ABytes);
  // The same, appended to AText.
  void AppendUtf8(std::string_view ABytes, std::string& AText);

 private:
  uint16_t FAsked;
  std::unique_ptr<platform::TCodePage> FCodePage;
  // The code page reads ASCII as ASCII, so ASCII texts are copied as they are.
  bool FAsciiAsIs = false;
  Text FDecoded;
};

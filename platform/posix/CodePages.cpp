/*
 * Decodes bytes of a numbered code page to UTF-16 through iconv. Open looks up a converter by name
 * and returns null when there is none; otherwise the returned object owns it until destruction.
 * Decode appends to the caller's text and returns the bytes consumed, fewer than given when it
 * stops at an invalid or incomplete sequence.
 */
#include "platform/CodePages.h"

#include <errno.h>
#include <iconv.h>

#include <string>

namespace platform {

namespace {

// The C library's conversion to UTF-16LE; its names are "CP" and the number.
class TIconvCodePage final : public TCodePage {
 public:
  explicit TIconvCodePage(iconv_t AConverter) : FConverter(AConverter) {}
  ~TIconvCodePage() override { ::iconv_close(FConverter); }
  TIconvCodePage(const TIconvCodePage&) = delete;
  TIconvCodePage& operator=(const TIconvCodePage&) = delete;

  // The converter keeps state between calls, so it is reset first.
  size_t Decode(std::string_view ABytes, Text& AText) override {
    ::iconv(FConverter, nullptr, nullptr, nullptr, nullptr);
    char* In = const_cast<char*>(ABytes.data());
    size_t InLeft = ABytes.size();
    while (InLeft > 0) {
      char Out[1024];
      char* OutAt = Out;
      size_t OutLeft = sizeof Out;
      const size_t Result = ::iconv(FConverter, &In, &InLeft, &OutAt, &OutLeft);
      const int Error = errno;
      for (const char* Unit = Out; Unit + 1 < OutAt; Unit += 2)
        AText += static_cast<char16_t>(static_cast<unsigned char>(Unit[0]) | static_cast<unsigned char>(Unit[1]) << 8);
      // E2BIG only means that the 1024-byte buffer, 512 units, is full: the loop goes on with the
      // rest.
      if (Result == static_cast<size_t>(-1) && Error != E2BIG) break;
    }
    return ABytes.size() - InLeft;
  }

 private:
  iconv_t FConverter;
};

}  // namespace

std::unique_ptr<TCodePage> TCodePage::Open(uint16_t ANumber) {
  const std::string Name = ANumber == 65001 ? "UTF-8" : "CP" + std::to_string(ANumber);
  const iconv_t Converter = ::iconv_open("UTF-16LE", Name.c_str());
  if (Converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::make_unique<TIconvCodePage>(Converter);
}

}  // namespace platform

#include "platform/posix/LineWrap.h"

namespace platform::posix {

namespace {

// A UTF-8 continuation byte belongs to the character before it.
bool Continues(char AByte) { return (static_cast<unsigned char>(AByte) & 0xC0) == 0x80; }

}  // namespace

std::vector<std::string> WrapLines(std::string_view AText, size_t AWidth) {
  if (AWidth == 0) AWidth = 1;
  std::vector<std::string> Result;
  size_t Start = 0;                          // of the line being filled
  size_t Width = 0;                          // its characters so far, blanks included
  size_t WordStart = std::string_view::npos;  // where the line may break: the last word after a blank
  bool Content = false;                      // anything but blanks on the line yet
  for (size_t I = 0; I < AText.size(); ++I) {
    const char C = AText[I];
    if (Continues(C)) continue;
    if (C == '\n') {
      Result.emplace_back(AText.substr(Start, I + 1 - Start));
      Start = I + 1;
      Width = 0;
      WordStart = std::string_view::npos;
      Content = false;
      continue;
    }
    if (C == ' ') {
      ++Width;
      continue;
    }
    if (Content && AText[I - 1] == ' ') WordStart = I;
    if (++Width <= AWidth) {
      Content = true;
      continue;
    }
    // Full: break before the word, or inside it where it has the line alone.
    const size_t Break = WordStart != std::string_view::npos ? WordStart : I;
    Result.emplace_back(AText.substr(Start, Break - Start));
    Width = 0;
    for (size_t J = Break; J <= I; ++J)
      if (!Continues(AText[J])) ++Width;
    Start = Break;
    WordStart = std::string_view::npos;
    Content = true;
  }
  if (Start < AText.size()) Result.emplace_back(AText.substr(Start));
  return Result;
}

std::string WrappedForBox(std::string_view AText, size_t AWidth) {
  std::string Result;
  const std::vector<std::string> Lines = WrapLines(AText, AWidth);
  for (size_t I = 0; I < Lines.size(); ++I) {
    std::string_view Line = Lines[I];
    if (!Line.empty() && Line.back() == '\n') Line.remove_suffix(1);
    while (!Line.empty() && Line.back() == ' ') Line.remove_suffix(1);
    if (I > 0) Result += '\n';
    Result += Line;
  }
  return Result;
}

}  // namespace platform::posix

#include "platform/ProfileText.h"

#include <vector>

namespace platform {

namespace {

template <typename S>
struct TLine {
  S Content;
  S End;  // the line's own terminator; empty on a last line without one
};

template <typename S>
S Literal(const char* AText) {
  S Result;
  for (; *AText != '\0'; ++AText) Result += static_cast<typename S::value_type>(*AText);
  return Result;
}

template <typename S>
std::vector<TLine<S>> SplitLines(const S& AContent) {
  std::vector<TLine<S>> Lines;
  size_t Start = 0;
  while (Start < AContent.size()) {
    const size_t Newline = AContent.find(static_cast<typename S::value_type>('\n'), Start);
    if (Newline == S::npos) {
      Lines.push_back({AContent.substr(Start), S()});
      break;
    }
    size_t ContentEnd = Newline;
    if (ContentEnd > Start && AContent[ContentEnd - 1] == '\r') --ContentEnd;
    Lines.push_back({AContent.substr(Start, ContentEnd - Start), AContent.substr(ContentEnd, Newline + 1 - ContentEnd)});
    Start = Newline + 1;
  }
  return Lines;
}

template <typename S>
S Trimmed(const S& AText) {
  size_t First = 0, Last = AText.size();
  while (First < Last && (AText[First] == ' ' || AText[First] == '\t')) ++First;
  while (Last > First && (AText[Last - 1] == ' ' || AText[Last - 1] == '\t')) --Last;
  return AText.substr(First, Last - First);
}

template <typename S>
bool SameAscii(const S& A, const S& B) {
  if (A.size() != B.size()) return false;
  const auto Upper = [](auto C) { return (C >= 'a' && C <= 'z') ? C - 'a' + 'A' : C; };
  for (size_t I = 0; I < A.size(); ++I)
    if (Upper(A[I]) != Upper(B[I])) return false;
  return true;
}

// The section name of a header line, or nothing when the line is no header.
template <typename S>
bool SectionName(const S& ALine, S& AName) {
  const S Line = Trimmed(ALine);
  if (Line.empty() || Line[0] != '[') return false;
  const size_t Close = Line.find(static_cast<typename S::value_type>(']'));
  AName = Trimmed(Line.substr(1, Close == S::npos ? S::npos : Close - 1));
  return true;
}

template <typename S>
S Edit(const S& AContent, const S& ASection, const S& AKey, const S& AValue) {
  std::vector<TLine<S>> Lines = SplitLines(AContent);
  const S LineEnd = !Lines.empty() && Lines[0].End.size() == 1 ? Lines[0].End : Literal<S>("\r\n");
  const auto Joined = [&] {
    S Result;
    for (const TLine<S>& Line : Lines) Result += Line.Content + Line.End;
    return Result;
  };
  const auto EndLastLine = [&](size_t AIndex) {
    if (Lines[AIndex].End.empty()) Lines[AIndex].End = LineEnd;
  };

  size_t Index = 0;
  S Name;
  while (Index < Lines.size() && !(SectionName(Lines[Index].Content, Name) && SameAscii(Name, ASection))) ++Index;
  if (Index == Lines.size()) {
    if (!Lines.empty()) EndLastLine(Lines.size() - 1);
    Lines.push_back({Literal<S>("[") + ASection + Literal<S>("]"), LineEnd});
    Lines.push_back({AKey + Literal<S>("=") + AValue, LineEnd});
    return Joined();
  }

  size_t LastFilled = Index;
  for (size_t I = Index + 1; I < Lines.size() && !SectionName(Lines[I].Content, Name); ++I) {
    const S& Content = Lines[I].Content;
    if (!Trimmed(Content).empty()) LastFilled = I;
    const size_t Equals = Content.find(static_cast<typename S::value_type>('='));
    if (Equals != S::npos && SameAscii(Trimmed(Content.substr(0, Equals)), AKey)) {
      Lines[I].Content = Trimmed(Content.substr(0, Equals)) + Literal<S>("=") + AValue;
      return Joined();
    }
  }
  EndLastLine(LastFilled);
  Lines.insert(Lines.begin() + static_cast<long>(LastFilled) + 1, TLine<S>{AKey + Literal<S>("=") + AValue, LineEnd});
  return Joined();
}

}  // namespace

std::string EditProfileText(const std::string& AContent, const std::string& ASection, const std::string& AKey,
                            const std::string& AValue) {
  return Edit(AContent, ASection, AKey, AValue);
}

std::u16string EditProfileText(const std::u16string& AContent, const std::u16string& ASection,
                               const std::u16string& AKey, const std::u16string& AValue) {
  return Edit(AContent, ASection, AKey, AValue);
}

namespace {

std::string EncodeUtf16Le(const std::u16string& AText) {
  std::string Result;
  Result.reserve(AText.size() * 2);
  for (const char16_t Unit : AText) {
    Result += static_cast<char>(Unit & 0xFF);
    Result += static_cast<char>(Unit >> 8);
  }
  return Result;
}

std::u16string DecodeUtf16Le(const std::string& ABytes) {
  std::u16string Result;
  for (size_t I = 0; I + 1 < ABytes.size(); I += 2)
    Result += static_cast<char16_t>(static_cast<unsigned char>(ABytes[I]) |
                                    (static_cast<unsigned char>(ABytes[I + 1]) << 8));
  return Result;
}

}  // namespace

std::string EditProfileFile(const std::string& AOld, const Text& ASection, const Text& AKey, const Text& AValue,
                            const std::function<std::string(const Text&)>& AEightBit) {
  if (AOld.size() >= 2 && AOld[0] == '\xFF' && AOld[1] == '\xFE')
    return "\xFF\xFE" + EncodeUtf16Le(EditProfileText(DecodeUtf16Le(AOld.substr(2)), ASection, AKey, AValue));
  return EditProfileText(AOld, AEightBit(ASection), AEightBit(AKey), AEightBit(AValue));
}

}  // namespace platform

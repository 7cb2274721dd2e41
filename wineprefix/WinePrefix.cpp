#include "wineprefix/WinePrefix.h"

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/PathLookup.h"

namespace wineprefix {

namespace {

bool IsFolder(const Text& APath) {
  uint32_t Attributes = 0;
  return platform::ReadAttributes(APath, Attributes) && (Attributes & platform::faDirectory) != 0;
}

Text DrivesFolder(const Text& APrefix) {
  return APrefix + (APrefix.empty() || APrefix.back() != u'/' ? u"/" : u"") + u"dosdevices/";
}

// The names of a Linux path, in order; empty names (doubled or trailing
// delimiters) are dropped.
std::vector<Text> NamesOf(const Text& APath) {
  std::vector<Text> Names;
  size_t Start = 0;
  // A start equal to the size yields one last empty name, which is dropped: "/a//b/" gives a and
  // b.
  while (Start <= APath.size()) {
    size_t End = APath.find(u'/', Start);
    if (End == Text::npos) End = APath.size();
    if (End > Start) Names.push_back(APath.substr(Start, End - Start));
    Start = End + 1;
  }
  return Names;
}

}  // namespace

bool IsWinePrefix(const Text& APrefix) {
  const Text Folder = APrefix + (APrefix.empty() || APrefix.back() != u'/' ? u"/" : u"");
  return IsFolder(Folder) && platform::FileExists(Folder + u"system.reg") && IsFolder(DrivesFolder(APrefix));
}

std::vector<TDrive> Drives(const Text& APrefix) {
  std::vector<TDrive> Result;
  for (char16_t Letter = u'a'; Letter <= u'z'; ++Letter) {
    // One letter and a colon, so other entries such as com1 are never looked at.
    const Text Folder = DrivesFolder(APrefix) + Letter + u":";
    if (IsFolder(Folder)) Result.push_back({static_cast<char16_t>(Letter - u'a' + u'A'), Folder});
  }
  return Result;
}

char16_t ForbiddenInWindowsName(const Text& AName) {
  for (const char16_t C : AName)
    if (C < 0x20 || Text(u"\"*/:<>?\\|").find(C) != Text::npos) return C;
  return 0;
}

namespace {

// A name's bytes that are not UTF-8 come from the system as lone
// surrogates (NativeBytesToText): the first one's byte, or 0.
char16_t FirstByteNotUtf8(const Text& AName) {
  for (size_t I = 0; I < AName.size(); ++I) {
    const char16_t C = AName[I];
    const bool High = C >= 0xD800 && C <= 0xDBFF;
    if (High && I + 1 < AName.size() && AName[I + 1] >= 0xDC00 && AName[I + 1] <= 0xDFFF) {
      ++I;
    } else if (C >= 0xD800 && C <= 0xDFFF) {
      return C >= 0xDC80 && C <= 0xDCFF ? static_cast<char16_t>(C - 0xDC00) : C;
    }
  }
  return 0;
}

}  // namespace

TWindowsNameCheck CheckWindowsName(const Text& AName) {
  TWindowsNameCheck Result;
  if (const char16_t Forbidden = ForbiddenInWindowsName(AName); Forbidden != 0) {
    Result.Problem = TWindowsNameProblem::ForbiddenCharacter;
    Result.Forbidden = Forbidden;
    return Result;
  }
  if (const char16_t Byte = FirstByteNotUtf8(AName); Byte != 0) {
    Result.Problem = TWindowsNameProblem::NotUtf8;
    Result.Forbidden = Byte;
    return Result;
  }
  // "." and ".." are steps, not names.
  const bool Step = AName == u"." || AName == u"..";
  if (!Step && !AName.empty() && (AName.back() == u'.' || AName.back() == u' ')) {
    // Windows drops them all: "twin. ." is "twin", a folder of its own.
    Result.Problem = TWindowsNameProblem::TrailingDotOrBlank;
    const size_t Last = AName.find_last_not_of(u". ");
    Result.Meant = Last == Text::npos ? Text() : AName.substr(0, Last + 1);
    return Result;
  }
  // A device whatever follows its name's first dot, and whatever blanks
  // stand before that dot.
  Text Base = AName.substr(0, AName.find(u'.'));
  while (!Base.empty() && Base.back() == u' ') Base.pop_back();
  Base = AsciiUpperCase(Base);
  const bool Numbered = Base.size() == 4 && (Base.rfind(u"COM", 0) == 0 || Base.rfind(u"LPT", 0) == 0) &&
                        Base[3] >= u'1' && Base[3] <= u'9';
  // Wine opens the console for CONIN$ and CONOUT$ too.
  const bool Console = Base == u"CONIN$" || Base == u"CONOUT$";
  if (Numbered || Console || Base == u"CON" || Base == u"PRN" || Base == u"AUX" || Base == u"NUL") {
    Result.Problem = TWindowsNameProblem::DeviceName;
    Result.Meant = Base;
  }
  return Result;
}

namespace {

TWindowsForm WindowsFormAsSpelt(const Text& APrefix, const Text& ALinuxPath) {
  const std::vector<Text> Names = NamesOf(ALinuxPath);
  const std::vector<TDrive> AllDrives = Drives(APrefix);
  TWindowsForm Result;
  // From the whole path up to the root: the first folder a drive maps is
  // the longest one.
  for (size_t Kept = Names.size() + 1; Kept-- > 0;) {
    // For /data/a the tries are /data/a, /data and, with Kept at 0, the root itself.
    Text Folder = u"/";
    for (size_t I = 0; I < Kept; ++I) Folder += Names[I] + (I + 1 < Kept ? u"/" : u"");
    for (const TDrive& Drive : AllDrives) {
      // Compares the folders themselves, not their spelling, so a path through a link still
      // matches.
      if (!platform::SameFile(Folder, Drive.Folder)) continue;
      Result.Path = Text(1, Drive.Letter) + u":\\";
      for (size_t I = Kept; I < Names.size(); ++I) {
        const TWindowsNameCheck Check = CheckWindowsName(Names[I]);
        // The first unfit name is the one kept; the path is still completed with the names after
        // it.
        if (Check.Problem != TWindowsNameProblem::None && Result.Problem == TWindowsFormProblem::None) {
          Result.Problem = TWindowsFormProblem::NameNotForWindows;
          Result.Name = Names[I];
          Result.Check = Check;
        }
        Result.Path += Names[I] + (I + 1 < Names.size() ? u"\\" : u"");
      }
      return Result;
    }
  }
  Result.Problem = TWindowsFormProblem::NoDrive;
  return Result;
}

}  // namespace

TWindowsForm WindowsFormOf(const Text& APrefix, const Text& ALinuxPath) {
  TWindowsForm Form = WindowsFormAsSpelt(APrefix, ALinuxPath);
  if (Form.Problem != TWindowsFormProblem::NoDrive) return Form;
  // Reached through a link from outside every drive: Wine reaches the
  // folder where the link leads. Of a path not all there yet, the part
  // that is there is followed, and the names after it kept.
  const std::vector<Text> Names = NamesOf(ALinuxPath);
  for (size_t Kept = Names.size(); Kept > 0; --Kept) {
    Text Leading;
    for (size_t I = 0; I < Kept; ++I) Leading += u"/" + Names[I];
    Text Final = platform::FinalPath(Leading);
    if (Final.empty()) continue;
    if (Final == Leading) return Form;
    for (size_t I = Kept; I < Names.size(); ++I) Final += (Final.back() == u'/' ? u"" : u"/") + Names[I];
    return WindowsFormAsSpelt(APrefix, Final);
  }
  return Form;
}

Text LinuxFormOf(const Text& APrefix, const Text& AWindowsPath) {
  // Letter, colon and delimiter are required: "C:x.exe" and "\\server\share" give an empty result.
  if (AWindowsPath.size() < 3 || AWindowsPath[1] != u':' || (AWindowsPath[2] != u'\\' && AWindowsPath[2] != u'/'))
    return Text();
  const char16_t Letter = AWindowsPath[0];
  const bool IsLetter = (Letter >= u'a' && Letter <= u'z') || (Letter >= u'A' && Letter <= u'Z');
  if (!IsLetter) return Text();
  // Setting bit 0x20 lowers an ASCII letter (C, 0x43, becomes c, 0x63), which is right only after
  // the letter check above.
  Text Path = DrivesFolder(APrefix) + static_cast<char16_t>(Letter | 0x20) + u":";
  if (!IsFolder(Path)) return Text();
  Text Rest = AWindowsPath.substr(3);
  for (char16_t& C : Rest)
    if (C == u'\\') C = u'/';
  // Each name is looked up in the folder matched so far, so the names must be taken in order.
  for (const Text& Name : NamesOf(Rest)) Path = platform::MatchFileNameCase(Path + u"/" + Name);
  return Path;
}

}  // namespace wineprefix

#include "fuzz/WinePrefixCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "launcher/LaunchFacts.h"
#include "platform/PathLookup.h"

namespace {

using wineprefix::TWindowsNameProblem;

// Keeps an input's tree small: a few dozen entries, a few names deep.
constexpr size_t MostLines = 24;
constexpr size_t MostNames = 8;
constexpr size_t MostNameBytes = 40;

std::vector<std::string> Split(std::string_view AText, char ADelimiter) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  while (Start <= AText.size()) {
    size_t End = AText.find(ADelimiter, Start);
    if (End == std::string_view::npos) End = AText.size();
    if (End > Start) Parts.emplace_back(AText.substr(Start, End - Start));
    Start = End + 1;
  }
  return Parts;
}

std::vector<Text> SplitText(const Text& AText, char16_t ADelimiter) {
  std::vector<Text> Parts;
  size_t Start = 0;
  while (Start <= AText.size()) {
    size_t End = AText.find(ADelimiter, Start);
    if (End == Text::npos) End = AText.size();
    if (End > Start) Parts.push_back(AText.substr(Start, End - Start));
    Start = End + 1;
  }
  return Parts;
}

class TFd {
 public:
  explicit TFd(int AFd) : FFd(AFd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

// The folder of the names under ARoot, made where missing; never through a
// link, so that nothing is made outside the tree. -1 when it cannot be.
int OpenMadeFolder(int ARoot, const std::vector<std::string>& ANames) {
  int Fd = ::dup(ARoot);
  for (const std::string& Name : ANames) {
    int Next = ::openat(Fd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Next < 0 && errno == ENOENT && ::mkdirat(Fd, Name.c_str(), 0755) == 0)
      Next = ::openat(Fd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(Fd);
    if (Next < 0) return -1;
    Fd = Next;
  }
  return Fd;
}

// A tree line's path as names; none for a path that steps ("." or "..")
// or is too long.
std::vector<std::string> TreeNames(std::string_view APath) {
  std::vector<std::string> Names = Split(APath, '/');
  for (const std::string& Name : Names)
    if (Name == "." || Name == ".." || Name.size() > MostNameBytes) return {};
  if (Names.size() > MostNames) return {};
  return Names;
}

// A fresh folder for one input's tree, removed with it.
class TTree {
 public:
  TTree() {
    for (const char* Base : {"/dev/shm", "/tmp"}) {
      std::string Pattern = std::string(Base) + "/kal-wpfuzz-XXXXXX";
      if (::mkdtemp(Pattern.data()) != nullptr) {
        FRoot = Pattern;
        break;
      }
    }
    if (!FRoot.empty()) FFd = ::open(FRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~TTree() {
    if (FFd >= 0) ::close(FFd);
    std::error_code Ignored;
    // Links are removed, never followed.
    if (!FRoot.empty()) std::filesystem::remove_all(FRoot, Ignored);
  }
  TTree(const TTree&) = delete;
  TTree& operator=(const TTree&) = delete;
  bool Made() const { return FFd >= 0; }
  const std::string& Root() const { return FRoot; }

  void MakeFolder(std::string_view APath) {
    const std::vector<std::string> Names = TreeNames(APath);
    if (!Names.empty()) TFd Made(OpenMadeFolder(FFd, Names));
  }
  void MakeLink(std::string_view APath, std::string_view ATarget) {
    std::vector<std::string> Names = TreeNames(APath);
    if (Names.empty() || ATarget.empty() || ATarget.size() > 4 * MostNameBytes) return;
    const std::string Leaf = Names.back();
    Names.pop_back();
    const TFd Folder(OpenMadeFolder(FFd, Names));
    if (Folder.Get() < 0) return;
    std::string Target(ATarget);
    if (Target != "/" && Target.front() == '/') Target = FRoot + Target;
    // An entry already there stays.
    (void)::symlinkat(Target.c_str(), Folder.Get(), Leaf.c_str());
  }

 private:
  std::string FRoot;
  int FFd = -1;
};

bool IsAsciiLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }

struct TNodeId {
  dev_t Device;
  ino_t Node;
  bool operator==(const TNodeId&) const = default;
};

bool NodeOf(const Text& APath, TNodeId& AId) {
  struct stat Info;
  if (::stat(TextToNativeBytes(APath).c_str(), &Info) != 0) return false;
  AId = {Info.st_dev, Info.st_ino};
  return true;
}

// A Linux path of the names, from the root.
Text JoinedFromRoot(const std::vector<Text>& ANames, size_t ACount) {
  Text Path;
  for (size_t I = 0; I < ACount; ++I) Path += u"/" + ANames[I];
  return Path.empty() ? Text(u"/") : Path;
}

bool StartsWith(const Text& AText, const Text& AStart) { return AText.compare(0, AStart.size(), AStart) == 0; }

bool SameForm(const wineprefix::TWindowsForm& A, const wineprefix::TWindowsForm& B) {
  return A.Path == B.Path && A.Problem == B.Problem && A.Name == B.Name && A.Check.Problem == B.Check.Problem &&
         A.Check.Forbidden == B.Check.Forbidden && A.Check.Meant == B.Check.Meant;
}

bool SameNameFolded(const Text& A, const Text& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    const char16_t X = A[I] >= u'a' && A[I] <= u'z' ? A[I] - 32 : A[I];
    const char16_t Y = B[I] >= u'a' && B[I] <= u'z' ? B[I] - 32 : B[I];
    if (X != Y) return false;
  }
  return true;
}

}  // namespace

wineprefix::TWindowsNameCheck PlainWindowsNameRule(const Text& AName) {
  wineprefix::TWindowsNameCheck Check;
  static const std::u16string_view NotInNames = u"<>:\"/\\|?*";
  for (const char16_t C : AName)
    if (C <= 0x1F || NotInNames.find(C) != std::u16string_view::npos) {
      Check.Problem = TWindowsNameProblem::ForbiddenCharacter;
      Check.Forbidden = C;
      return Check;
    }
  // UTF-16 from the system's bytes: a surrogate without its partner is a
  // byte that was not UTF-8.
  for (size_t I = 0; I < AName.size(); ++I) {
    const char16_t C = AName[I];
    if (C < 0xD800 || C > 0xDFFF) continue;
    if (C <= 0xDBFF && I + 1 < AName.size() && AName[I + 1] >= 0xDC00 && AName[I + 1] <= 0xDFFF) {
      ++I;
      continue;
    }
    Check.Problem = TWindowsNameProblem::NotUtf8;
    Check.Forbidden = C >= 0xDC80 && C <= 0xDCFF ? static_cast<char16_t>(C & 0xFF) : C;
    return Check;
  }
  if (AName != u"." && AName != u".." && !AName.empty() && (AName.back() == u'.' || AName.back() == u' ')) {
    Check.Problem = TWindowsNameProblem::TrailingDotOrBlank;
    Text Meant = AName;
    while (!Meant.empty() && (Meant.back() == u'.' || Meant.back() == u' ')) Meant.pop_back();
    Check.Meant = Meant;
    return Check;
  }
  Text Stem = AName.substr(0, AName.find(u'.'));
  while (!Stem.empty() && Stem.back() == u' ') Stem.pop_back();
  for (char16_t& C : Stem)
    if (C >= u'a' && C <= u'z') C = static_cast<char16_t>(C - 32);
  static const std::array<std::u16string_view, 24> Devices = {
      u"CON",  u"PRN",  u"AUX",  u"NUL",  u"CONIN$", u"CONOUT$", u"COM1", u"COM2", u"COM3", u"COM4", u"COM5", u"COM6",
      u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2",   u"LPT3",    u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9"};
  for (const std::u16string_view Device : Devices)
    if (Stem == Device) {
      Check.Problem = TWindowsNameProblem::DeviceName;
      Check.Meant = Stem;
    }
  return Check;
}

std::string CheckWinePrefixMapping(const uint8_t* AData, size_t ASize) {
  const std::string_view Input(reinterpret_cast<const char*>(AData), ASize);
  TTree Tree;
  if (!Tree.Made()) return std::string();  // no temporary folder: nothing to hold
  Tree.MakeFolder("prefix/dosdevices");
  // Folders first: a link made earlier would stand in a folder's way.
  std::vector<std::string> Lines;
  for (std::string& Line : Split(Input, '\n')) {
    // A name holds no NUL: a command line cannot give one.
    Line = Line.substr(0, Line.find('\0'));
    if (!Line.empty() && Lines.size() < MostLines) Lines.push_back(std::move(Line));
  }
  std::string PathLine;
  for (const std::string& Line : Lines)
    if (Line.front() == '+') Tree.MakeFolder(std::string_view(Line).substr(1));
  for (const std::string& Line : Lines) {
    if (Line.front() == '+') continue;
    if (Line.front() == '@') {
      const size_t Arrow = Line.find('>');
      if (Arrow != std::string::npos) Tree.MakeLink(Line.substr(1, Arrow - 1), Line.substr(Arrow + 1));
    } else if (Line.size() >= 2 && IsAsciiLetter(Line[0]) && Line[1] == ':') {
      Tree.MakeLink("prefix/dosdevices/" + std::string(1, static_cast<char>(Line[0] | 0x20)) + ":", Line.substr(2));
    } else {
      PathLine = Line.front() == '=' ? Line.substr(1) : Line;
    }
  }

  const Text Root = NativeBytesToText(Tree.Root());
  const Text Prefix = Root + u"/prefix";
  const Text DrivesFolder = Prefix + u"/dosdevices/";
  // As the launcher takes its parameter for the hand-over.
  const Text ProjectDir = Start_Kalventra::NormaliseProjectDir(NativeBytesToText(Tree.Root() + "/" + PathLine));
  const wineprefix::TWindowsForm Form = wineprefix::WindowsFormOf(Prefix, ProjectDir);

  // Deterministic: again, and with the path spelt otherwise (doubled
  // delimiters, none at the end).
  if (!SameForm(Form, wineprefix::WindowsFormOf(Prefix, ProjectDir))) return "a second mapping differs";
  Text Respelt;
  for (const char16_t C : ProjectDir) Respelt += C == u'/' ? Text(u"//") : Text(1, C);
  while (Respelt.size() > 1 && Respelt.back() == u'/') Respelt.pop_back();
  if (!SameForm(Form, wineprefix::WindowsFormOf(Prefix, Respelt))) return "the path spelt otherwise maps otherwise";

  // The drives, seen here: the letters whose link leads to a folder.
  std::vector<std::pair<char16_t, TNodeId>> Drives;
  for (char16_t Letter = u'a'; Letter <= u'z'; ++Letter) {
    TNodeId Id;
    struct stat Info;
    const Text Link = DrivesFolder + Letter + u":";
    if (::stat(TextToNativeBytes(Link).c_str(), &Info) == 0 && S_ISDIR(Info.st_mode) && NodeOf(Link, Id))
      Drives.emplace_back(static_cast<char16_t>(Letter - 32), Id);
  }
  const auto IsDriveFolder = [&](const Text& APath) {
    TNodeId Id;
    if (!NodeOf(APath, Id)) return false;
    for (const auto& Drive : Drives)
      if (Drive.second == Id) return true;
    return false;
  };

  // The longest leading folder of the path that is there, and the names
  // after it.
  const std::vector<Text> Names = SplitText(ProjectDir, u'/');
  size_t There = Names.size();
  for (TNodeId Id; There > 0 && !NodeOf(JoinedFromRoot(Names, There), Id);) --There;
  const Text Existing = JoinedFromRoot(Names, There);
  const std::vector<Text> Missing(Names.begin() + static_cast<ptrdiff_t>(There), Names.end());
  // Where the part that is there really is: within the tree, or a folder on
  // the way to it, else the files of this system, which may change while
  // they are looked at (/proc, other runs' trees): not judged.
  const Text Final = platform::FinalPath(Existing);
  const bool Judged = Final == Root || StartsWith(Final, Root + u"/") || StartsWith(Root, Final + u"/") || Final == u"/";
  if (!Judged) return std::string();

  if (Form.Problem == wineprefix::TWindowsFormProblem::NoDrive) {
    if (!Form.Path.empty()) return "a path no drive reaches has a form";
    // No leading folder as spelt, nor where the links lead, is a drive's.
    for (size_t Count = 0; Count <= Names.size(); ++Count)
      if (IsDriveFolder(JoinedFromRoot(Names, Count))) return "refused as reached by no drive, but a drive maps a folder on its way";
    const std::vector<Text> FinalNames = SplitText(Final, u'/');
    for (size_t Count = 0; Count <= FinalNames.size(); ++Count)
      if (IsDriveFolder(JoinedFromRoot(FinalNames, Count)))
        return "refused as reached by no drive, but a drive maps a folder where its links lead";
    return std::string();
  }

  // "X:\" and the names after a drive's folder, "\" between them: the
  // path's names as spelt, or where its links lead (the part that is there
  // followed, the names after it kept).
  if (Form.Path.size() < 3 || Form.Path[1] != u':' || Form.Path[2] != u'\\') return "the Windows form is not X:\\...";
  const std::pair<char16_t, TNodeId>* Drive = nullptr;
  for (const auto& Each : Drives)
    if (Each.first == Form.Path[0]) Drive = &Each;
  if (Drive == nullptr) return "the Windows form's drive is none of the prefix's";
  std::vector<Text> WindowsNames;
  bool Found = false;
  std::vector<Text> Followed = SplitText(Final, u'/');
  Followed.insert(Followed.end(), Missing.begin(), Missing.end());
  for (const std::vector<Text>& Spelt : {Names, Followed}) {
    for (size_t First = 0; First <= Spelt.size() && !Found; ++First) {
      Text Joined = Text(1, Form.Path[0]) + u":\\";
      for (size_t I = First; I < Spelt.size(); ++I) Joined += Spelt[I] + (I + 1 < Spelt.size() ? u"\\" : u"");
      TNodeId Folder;
      if (Joined == Form.Path && NodeOf(JoinedFromRoot(Spelt, First), Folder) && Folder == Drive->second) {
        WindowsNames.assign(Spelt.begin() + static_cast<ptrdiff_t>(First), Spelt.end());
        Found = true;
      }
    }
  }
  if (!Found) return "the Windows form is not the drive and the names after its folder on the path";

  size_t FirstRefused = WindowsNames.size();
  wineprefix::TWindowsNameCheck Why;
  for (size_t I = 0; I < WindowsNames.size() && FirstRefused == WindowsNames.size(); ++I) {
    if (WindowsNames[I] == u"." || WindowsNames[I] == u"..") return "the Windows form holds a step";
    Why = PlainWindowsNameRule(WindowsNames[I]);
    if (Why.Problem != TWindowsNameProblem::None) FirstRefused = I;
  }

  if (Form.Problem == wineprefix::TWindowsFormProblem::NameNotForWindows) {
    // Says why: the first name on the way that Windows would not hold, and
    // what Windows would make of it.
    if (FirstRefused == WindowsNames.size()) return "refused for a name, but every name is one Windows holds";
    if (Form.Name != WindowsNames[FirstRefused]) return "refused for a name that is not the first one Windows would not hold";
    if (Form.Check.Problem != Why.Problem) return "refused for a name, for another reason than the name's";
    if (Form.Check.Forbidden != Why.Forbidden || Form.Check.Meant != Why.Meant)
      return "refused for a name, with the wrong character or meaning";
    return std::string();
  }
  if (Form.Problem != wineprefix::TWindowsFormProblem::None) return "a problem of no known kind";
  if (FirstRefused != WindowsNames.size()) return "mapped, but a name is one Windows would not hold as spelt";

  // Wine resolves the form to the same folder: what is there is the same
  // file, the names not yet there are kept (as spelt, or matched only by
  // letter case where Wine finds one).
  const Text WineSees = wineprefix::LinuxFormOf(Prefix, Form.Path);
  if (WineSees.empty()) return "mapped to a form Wine resolves to nothing";
  if (Missing.size() > WindowsNames.size()) return "mapped through a folder that is not there";
  const std::vector<Text> WineNames = SplitText(WineSees, u'/');
  if (WineNames.size() < Missing.size()) return "Wine's path is shorter than the names not there";
  const size_t Head = WineNames.size() - Missing.size();
  for (size_t I = 0; I < Missing.size(); ++I)
    if (!SameNameFolded(WineNames[Head + I], Missing[I])) return "Wine's path names other folders where none is there";
  TNodeId Mine, Wines;
  if (!NodeOf(Existing, Mine) || !NodeOf(JoinedFromRoot(WineNames, Head), Wines) || !(Mine == Wines))
    return "mapped to a Windows path Wine resolves to another folder";
  return std::string();
}

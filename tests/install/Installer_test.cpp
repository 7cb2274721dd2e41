// The Windows installer, run silently as an administrator would run it, in a
// Wine prefix made for this run (tests/install/run-in-fresh-prefix.sh); the
// shell's way of opening a project is ShellExecuteExW with the project type
// or the folder verb.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/OwnProcess.h"
#include "platform/PathText.h"
#include "platform/win32/WindowsSupport.h"
#include "process/RunningProcesses.h"
// After <windows.h>, which it needs.
#include <shellapi.h>
#include "tests/suite/SuiteRecord.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileLock.h"
#include "tests/support/ProgramSpawn.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using platform::win32::TScopedHandle;
using testing_support::ReadFileBytes;
using testing_support::ToPath;
using testing_support::WriteFileBytes;

namespace {

using TClock = std::chrono::steady_clock;
constexpr DWORD CeilingMs = testing_support::ProgramCeilingMilliseconds;

const std::wstring Classes = L"Software\\Classes\\";
const std::wstring ProgId = L"Kalventra.Project";
const std::wstring AppKey = Classes + L"Applications\\Start_Kalventra.exe";
const std::wstring FolderVerb = L"Kalventra.OpenProject";
const std::wstring FolderVerbKey = Classes + L"Directory\\shell\\" + FolderVerb;
const std::wstring OwnKey = L"Software\\Kalventra\\Launcher";
const std::wstring UninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KalventraLauncher";

fs::path BesideUs(const std::wstring& AName) { return ToPath(platform::ExecutablePath()).parent_path() / AName; }

std::string Utf8(const std::wstring& AText) {
  return TextToUtf8(platform::win32::FromWide(AText.c_str(), AText.size()));
}

// True while a process of the job other than the system's own runs: Wine
// starts its services (from the system folder) on demand, as children of
// whoever needed them, and those stay.
bool JobStillRuns(HANDLE AJob) {
  struct {
    JOBOBJECT_BASIC_PROCESS_ID_LIST List;
    ULONG_PTR More[255];
  } Ids{};
  Ids.List.NumberOfAssignedProcesses = 256;
  if (!::QueryInformationJobObject(AJob, JobObjectBasicProcessIdList, &Ids, sizeof Ids, nullptr)) return false;
  wchar_t System[MAX_PATH] = {};
  const UINT SystemLength = ::GetWindowsDirectoryW(System, MAX_PATH);
  for (DWORD I = 0; I < Ids.List.NumberOfProcessIdsInList; ++I) {
    TScopedHandle Process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(Ids.List.ProcessIdList[I])));
    wchar_t Image[MAX_PATH * 4] = {};
    DWORD Size = MAX_PATH * 4;
    if (!Process.IsValid() || !::QueryFullProcessImageNameW(Process.Get(), 0, Image, &Size)) continue;
    DWORD Code = 0;
    if (!::GetExitCodeProcess(Process.Get(), &Code) || Code != STILL_ACTIVE) continue;
    if (::CompareStringOrdinal(Image, static_cast<int>(SystemLength), System, static_cast<int>(SystemLength), TRUE) !=
        CSTR_EQUAL)
      return true;
  }
  return false;
}

// A command line as the shell or the installer's own entries give it.
testing_support::TSpawned StartCommand(const std::wstring& ACommandLine, bool ASuspended = false) {
  testing_support::TSpawnRequest Spawn;
  Spawn.CommandLine = Utf8(ACommandLine);
  Spawn.Suspended = ASuspended;
  return testing_support::SpawnProgram(Spawn);
}

// Runs a command line and waits for it and every process it starts (an
// uninstaller runs on from a copy of itself); its exit code, or nothing.
std::optional<DWORD> RunAndWait(const std::wstring& ACommandLine) {
  TScopedHandle Job(::CreateJobObjectW(nullptr, nullptr));
  if (!Job.IsValid()) {
    ADD_FAILURE() << "no job for " << Utf8(ACommandLine) << ": error " << ::GetLastError();
    return std::nullopt;
  }
  // Held until it is in the job, so that nothing it starts escapes it.
  const testing_support::TSpawned Started = StartCommand(ACommandLine, true);
  if (!Started.Started) {
    ADD_FAILURE() << "cannot start " << Utf8(ACommandLine) << ": error " << Started.Error;
    return std::nullopt;
  }
  TScopedHandle Process(Started.Process), Thread(Started.Thread);
  ::AssignProcessToJobObject(Job.Get(), Process.Get());
  ::ResumeThread(Thread.Get());
  if (::WaitForSingleObject(Process.Get(), CeilingMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << Utf8(ACommandLine) << " did not end";
    return std::nullopt;
  }
  DWORD Code = 0;
  ::GetExitCodeProcess(Process.Get(), &Code);
  const auto Deadline = TClock::now() + std::chrono::milliseconds(CeilingMs);
  while (JobStillRuns(Job.Get())) {
    if (TClock::now() >= Deadline) {
      ADD_FAILURE() << "what " << Utf8(ACommandLine) << " started did not end";
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Code;
}

// Deleting a folder by hand: a process that just ended may still hold it a
// moment, so the delete is tried until it goes through.
void RemoveByHand(const fs::path& AFolder) {
  const auto Deadline = TClock::now() + std::chrono::milliseconds(CeilingMs);
  std::error_code Error;
  while (fs::remove_all(AFolder, Error) == static_cast<std::uintmax_t>(-1) && TClock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(fs::exists(AFolder)) << Error.message();
}

std::wstring Quoted(const fs::path& APath) { return L"\"" + APath.wstring() + L"\""; }

bool KeyExists(const std::wstring& AKey) {
  HKEY Key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, AKey.c_str(), 0, KEY_READ, &Key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(Key);
  return true;
}

struct TValue {
  DWORD Type = REG_NONE;
  std::vector<BYTE> Bytes;
};

std::optional<TValue> ReadValue(const std::wstring& AKey, const std::wstring& AName) {
  HKEY Key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, AKey.c_str(), 0, KEY_READ, &Key) != ERROR_SUCCESS) return std::nullopt;
  TValue Result;
  DWORD Size = 0;
  LSTATUS Status = ::RegQueryValueExW(Key, AName.c_str(), nullptr, &Result.Type, nullptr, &Size);
  if (Status == ERROR_SUCCESS) {
    Result.Bytes.resize(Size);
    Status = ::RegQueryValueExW(Key, AName.c_str(), nullptr, &Result.Type, Result.Bytes.data(), &Size);
  }
  ::RegCloseKey(Key);
  if (Status != ERROR_SUCCESS) return std::nullopt;
  return Result;
}

// A string value's text; "<none>" when there is no such string.
std::wstring ReadString(const std::wstring& AKey, const std::wstring& AName) {
  const std::optional<TValue> Value = ReadValue(AKey, AName);
  if (!Value || Value->Type != REG_SZ) return L"<none>";
  std::wstring Text(reinterpret_cast<const wchar_t*>(Value->Bytes.data()), Value->Bytes.size() / sizeof(wchar_t));
  while (!Text.empty() && Text.back() == L'\0') Text.pop_back();
  return Text;
}

void WriteString(const std::wstring& AKey, const std::wstring& AName, const std::wstring& AValue) {
  HKEY Key;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, AKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &Key, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExW(Key, AName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(AValue.c_str()),
                   static_cast<DWORD>((AValue.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(Key);
}

// What a program's PE header tells of how it was built: its link time, and
// whether it still carries symbols or debug sections. A name longer than a
// section name's 8 bytes is "/N": at offset N of the strings after the symbols.
struct TBuildTraces {
  uint32_t TimeStamp = 0;
  uint32_t Symbols = 0;
  std::vector<std::string> DebugSections;
};

std::optional<TBuildTraces> ReadBuildTraces(const std::string& AProgram) {
  const auto At = [&](size_t AOffset, size_t ASize) {
    uint32_t Value = 0;
    for (size_t I = ASize; I-- > 0;) Value = Value << 8 | static_cast<unsigned char>(AProgram.at(AOffset + I));
    return Value;
  };
  try {
    const size_t Coff = At(0x3C, 4) + 4;
    if (AProgram.compare(Coff - 4, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;
    TBuildTraces Traces;
    Traces.TimeStamp = At(Coff + 4, 4);
    Traces.Symbols = At(Coff + 12, 4);
    const size_t Strings = At(Coff + 8, 4) + 18 * size_t{Traces.Symbols};
    const size_t Sections = Coff + 20 + At(Coff + 16, 2);
    for (size_t I = 0; I < At(Coff + 2, 2); ++I) {
      std::string Name = AProgram.substr(Sections + I * 40, 8);
      Name = Name.substr(0, Name.find('\0'));
      if (Name.starts_with("/")) {
        const size_t Start = Strings + std::stoul(Name.substr(1));
        Name = AProgram.substr(Start, AProgram.find('\0', Start) - Start);
      }
      if (Name.starts_with(".debug")) Traces.DebugSections.push_back(Name);
    }
    return Traces;
  } catch (const std::logic_error&) {  // out of the file's bytes, or "/N" without a number
    return std::nullopt;
  }
}

class Installer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Blanks and letters outside ASCII in every path the shell passes on.
    Folder = fs::path(L"C:\\Program Files\\Kalventra \u00C4rger \u65E5\u672C");
    Project = Root.Path() / L"Projekte \u00C4rger \u65E5\u672C" / L"Harbour";
    fs::create_directories(Project);
    WriteFileBytes(Project / "DBID.BIN", std::string("\x06\x04\x00\x00", 4));
    Suite = Root.Path() / "suite";
    fs::create_directories(Suite);
    fs::copy_file(BesideUs(L"SuiteHelper.exe"), Suite / "KALVENTRA.EXE");
    // Another program's default for .bin, which ours must leave alone.
    WriteString(Classes + L".bin", L"", L"Other.BinaryFile");
  }

  std::optional<DWORD> Setup(const fs::path& AFolder) {
    return RunAndWait(Quoted(BesideUs(KAL_SETUP_NAME)) + L" /S /D=" + AFolder.wstring());
  }

  // As the installed-programs list runs it, silently.
  std::optional<DWORD> Uninstall() {
    const std::wstring Quiet = ReadString(UninstallKey, L"QuietUninstallString");
    if (Quiet == L"<none>") return std::nullopt;
    return RunAndWait(Quiet);
  }

  fs::path Settings() const { return Folder / "Start_Kalventra.ini"; }
  static fs::path Template() { return BesideUs(L"Start_Kalventra.ini.template"); }

  void ServeVersion1030() {
    WriteFileBytes(Settings(), ReadFileBytes(Settings()) + Utf8(L"1030=" + (Suite / "KALVENTRA.EXE").wstring()) + "\r\n");
  }

  std::string LauncherCommand() const { return Utf8(Quoted(Folder / "Start_Kalventra.exe") + L" \"%1\""); }

  void ExpectInstalled() {
    for (const char* Each :
         {"Start_Kalventra.exe", "PdxDump.exe", "ExplainLaunch.exe", "Uninstall.exe", "Start_Kalventra.ini"})
      EXPECT_TRUE(fs::is_regular_file(Folder / Each)) << Each;
    const std::wstring Launcher = (Folder / "Start_Kalventra.exe").wstring();
    const std::wstring Icon = L"\"" + Launcher + L"\",0";
    const std::wstring Open = L"\"" + Launcher + L"\" \"%1\"";
    const std::wstring Uninstaller = Quoted(Folder / "Uninstall.exe");
    struct TExpected {
      std::wstring Key, Name, Value;
    };
    const std::vector<TExpected> Strings = {
        {Classes + ProgId, L"", L"Kalventra project"},
        {Classes + ProgId, L"FriendlyTypeName", L"Kalventra project"},
        {Classes + ProgId + L"\\DefaultIcon", L"", Icon},
        {Classes + ProgId + L"\\shell\\open\\command", L"", Open},
        {AppKey, L"FriendlyAppName", L"Kalventra launcher"},
        {AppKey + L"\\shell\\open\\command", L"", Open},
        {FolderVerbKey, L"", L"Open as Kalventra project"},
        {FolderVerbKey + L"\\command", L"", Open},
        {UninstallKey, L"DisplayName", L"Kalventra Launcher"},
        {UninstallKey, L"DisplayVersion", KAL_VERSION},
        {UninstallKey, L"Publisher", L"Kalventra launcher developers"},
        {UninstallKey, L"UninstallString", Uninstaller},
        {UninstallKey, L"QuietUninstallString", Uninstaller + L" /S"},
        {Classes + L".bin", L"", L"Other.BinaryFile"},
    };
    for (const TExpected& Each : Strings)
      EXPECT_EQ(Utf8(ReadString(Each.Key, Each.Name)), Utf8(Each.Value)) << Utf8(Each.Key) << " " << Utf8(Each.Name);
    for (const wchar_t* Extension : {L".bin", L".db"}) {
      EXPECT_TRUE(ReadValue(Classes + Extension + L"\\OpenWithProgids", ProgId)) << Utf8(Extension);
      EXPECT_TRUE(ReadValue(AppKey + L"\\SupportedTypes", Extension)) << Utf8(Extension);
    }
    const std::optional<TValue> Size = ReadValue(UninstallKey, L"EstimatedSize");
    ASSERT_TRUE(Size && Size->Type == REG_DWORD);
    EXPECT_GT(*reinterpret_cast<const DWORD*>(Size->Bytes.data()), 0u);
  }

  // Nothing of ours is left; another program's .bin default is.
  void ExpectNothingLeft() {
    for (const std::wstring& Key :
         {Classes + ProgId, AppKey, FolderVerbKey, OwnKey, std::wstring(L"Software\\Kalventra"), UninstallKey})
      EXPECT_FALSE(KeyExists(Key)) << Utf8(Key);
    for (const wchar_t* Extension : {L".bin", L".db"})
      EXPECT_FALSE(ReadValue(Classes + Extension + L"\\OpenWithProgids", ProgId)) << Utf8(Extension);
    EXPECT_EQ(ReadString(Classes + L".bin", L""), L"Other.BinaryFile");
    for (const char* Each : {"Start_Kalventra.exe", "PdxDump.exe", "ExplainLaunch.exe", "Uninstall.exe"})
      EXPECT_FALSE(fs::exists(Folder / Each)) << Each;
  }

  // What the stand-in suite program was started with; empty when it was not.
  std::string StartedWith() {
    const fs::path Record = Suite / suite_record::FileName;
    const auto Deadline = TClock::now() + std::chrono::milliseconds(CeilingMs);
    const std::optional<std::string> Read = testing_support::ReadFileOnceThere(Record, std::chrono::milliseconds(CeilingMs));
    if (!Read) return std::string();
    const std::string Recorded = *Read;
    fs::remove(Record);
    // It records, then ends; until it has ended, the next launch would find
    // it running and ask about it.
    const Text Program = testing_support::ToText(Suite / "KALVENTRA.EXE");
    for (bool Running = true; Running && TClock::now() < Deadline;) {
      const TRunningProcesses Processes;
      Running = false;
      for (int32_t I = 0; I < Processes.Count(); ++I)
        Running = Running || Processes.ProcessList(I)->Filename == Program;
      if (Running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const size_t Start = Recorded.find("commandline=");
    return Start == std::string::npos ? Recorded
                                      : Recorded.substr(Start + 12, Recorded.find('\n', Start) - Start - 12);
  }

  std::string ExpectedStart() const {
    return Utf8(Quoted(Suite / "KALVENTRA.EXE") + L" /OPEN=" + Quoted(Project));
  }

  testing_support::TTempFolder Root;
  fs::path Folder;
  fs::path Project;
  fs::path Suite;
};

}  // namespace

TEST_F(Installer, SilentInstallRegistersEverythingAndUninstallTakesItAllBack) {
  ASSERT_EQ(Setup(Folder), 0u);
  ExpectInstalled();
  EXPECT_EQ(ReadFileBytes(Settings()), ReadFileBytes(Template()));
  ASSERT_EQ(Uninstall(), 0u);
  ExpectNothingLeft();
  // The unchanged template went with the rest, and so did the folder.
  EXPECT_FALSE(fs::exists(Folder));
}

TEST_F(Installer, TheProjectTypeAndTheFolderVerbStartTheLauncher) {
  ASSERT_EQ(Setup(Folder), 0u);
  ServeVersion1030();

  SHELLEXECUTEINFOW ByType{};
  ByType.cbSize = sizeof ByType;
  ByType.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  ByType.lpVerb = L"open";
  ByType.lpClass = ProgId.c_str();
  const std::wstring File = (Project / "DBID.BIN").wstring();
  ByType.lpFile = File.c_str();
  ByType.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(::ShellExecuteExW(&ByType)) << ::GetLastError();
  EXPECT_EQ(StartedWith(), ExpectedStart());

  // Explorer runs a folder's verbs from the folder's class.
  SHELLEXECUTEINFOW ByVerb{};
  ByVerb.cbSize = sizeof ByVerb;
  ByVerb.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  ByVerb.lpVerb = FolderVerb.c_str();
  ByVerb.lpClass = L"Directory";
  const std::wstring ProjectFolder = Project.wstring();
  ByVerb.lpFile = ProjectFolder.c_str();
  ByVerb.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(::ShellExecuteExW(&ByVerb)) << ::GetLastError();
  EXPECT_EQ(StartedWith(), ExpectedStart());

  // The administrator's settings outlive the uninstall, and only they do.
  const std::string Edited = ReadFileBytes(Settings());
  ASSERT_EQ(Uninstall(), 0u);
  ExpectNothingLeft();
  EXPECT_EQ(ReadFileBytes(Settings()), Edited);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);
}

TEST_F(Installer, InstallingAgainOrOverAnOlderVersionKeepsTheSettingsAndANewerOneIsLeftAlone) {
  ASSERT_EQ(Setup(Folder), 0u);
  ServeVersion1030();
  const std::string Edited = ReadFileBytes(Settings());
  ASSERT_EQ(Setup(Folder), 0u);
  EXPECT_EQ(ReadFileBytes(Settings()), Edited);
  ExpectInstalled();

  WriteString(OwnKey, L"Version", L"0.9.0");
  ASSERT_EQ(Setup(Folder), 0u);
  EXPECT_EQ(ReadString(OwnKey, L"Version"), KAL_VERSION);
  EXPECT_EQ(ReadFileBytes(Settings()), Edited);

  // Refused with exit code 2, nothing changed.
  WriteString(OwnKey, L"Version", L"99.0.0");
  EXPECT_EQ(Setup(Folder), 2u);
  EXPECT_EQ(ReadString(OwnKey, L"Version"), L"99.0.0");
  // A second folder while one installation exists: refused too.
  EXPECT_EQ(Setup(Root.Path() / "elsewhere"), 2u);
  WriteString(OwnKey, L"Version", KAL_VERSION);
  EXPECT_EQ(Setup(Root.Path() / "elsewhere"), 2u);
  EXPECT_FALSE(fs::exists(Root.Path() / "elsewhere" / "Start_Kalventra.exe"));

  ASSERT_EQ(Uninstall(), 0u);
  ExpectNothingLeft();
  EXPECT_EQ(ReadFileBytes(Settings()), Edited);
}

TEST_F(Installer, UninstallingTwiceOrAfterTheFolderWasDeletedIsClean) {
  ASSERT_EQ(Setup(Folder), 0u);
  // An uninstaller kept elsewhere, run for the installed folder in place.
  const fs::path Copy = Root.Path() / "Uninstall copy.exe";
  fs::copy_file(Folder / "Uninstall.exe", Copy);
  const std::wstring InPlace = Quoted(Copy) + L" /S _?=" + Folder.wstring();
  ASSERT_EQ(RunAndWait(InPlace), 0u);
  ExpectNothingLeft();
  // Again: nothing is installed there, so nothing changes, and it says so.
  EXPECT_EQ(RunAndWait(InPlace), 2u);
  ExpectNothingLeft();

  // The folder deleted by hand: setup installs afresh, the uninstall is whole.
  ASSERT_EQ(Setup(Folder), 0u);
  RemoveByHand(Folder);
  ASSERT_EQ(Setup(Folder), 0u);
  ExpectInstalled();
  ASSERT_EQ(Uninstall(), 0u);
  ExpectNothingLeft();

  // Or the uninstaller kept elsewhere removes what the folder's loss left behind.
  ASSERT_EQ(Setup(Folder), 0u);
  RemoveByHand(Folder);
  ASSERT_EQ(RunAndWait(InPlace), 0u);
  ExpectNothingLeft();
}

// A program of the installation held open: the silent uninstall removes
// nothing and says so in its exit code; once it is closed, the uninstall
// removes everything, the uninstaller and the folder included.
TEST_F(Installer, AnUninstallThatFindsFilesInUseRemovesNothingAndEndsWithExitCode2) {
  ASSERT_EQ(Setup(Folder), 0u);
  const std::wstring Quiet = ReadString(UninstallKey, L"QuietUninstallString");
  EXPECT_EQ(Utf8(Quiet), Utf8(Quoted(Folder / "Uninstall.exe") + L" /S"));
  {
    testing_support::THeldForWriting Held(testing_support::ToText(Folder / "PdxDump.exe"));
    ASSERT_TRUE(Held.Held());
    EXPECT_EQ(RunAndWait(Quiet), 2u);
    // The programs before and after the one in use included.
    ExpectInstalled();
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 5);
    EXPECT_EQ(ReadFileBytes(Settings()), ReadFileBytes(Template()));
  }
  // Run again as it asked, it finishes the job.
  ASSERT_EQ(RunAndWait(Quiet), 0u);
  ExpectNothingLeft();
  EXPECT_FALSE(fs::exists(Folder));
}

// A silent install shows no page and so opens no settings file.
TEST_F(Installer, ASilentInstallOpensNothing) {
  ASSERT_EQ(Setup(Folder), 0u);
  const TRunningProcesses Processes;
  for (int32_t I = 0; I < Processes.Count(); ++I) {
    const Text Name = AsciiLowerCase(platform::ExtractFileName(Processes.ProcessList(I)->Filename));
    EXPECT_NE(Name, u"notepad.exe");
    EXPECT_NE(Name, u"winefile.exe");
  }
  ASSERT_EQ(Uninstall(), 0u);
  ExpectNothingLeft();
}

namespace {

struct TWindowSearch {
  DWORD ProcessId = 0;
  const std::wstring* Text = nullptr;
  std::vector<HWND> Found;
};

std::wstring TextOf(HWND AWindow) {
  wchar_t Buffer[512] = {};
  ::GetWindowTextW(AWindow, Buffer, 512);
  return Buffer;
}

BOOL CALLBACK CollectOfProcess(HWND AWindow, LPARAM AParam) {
  auto* Search = reinterpret_cast<TWindowSearch*>(AParam);
  DWORD Owner = 0;
  ::GetWindowThreadProcessId(AWindow, &Owner);
  if (Owner == Search->ProcessId && ::IsWindowVisible(AWindow)) Search->Found.push_back(AWindow);
  return TRUE;
}

BOOL CALLBACK FindTitled(HWND AWindow, LPARAM AParam) {
  auto* Search = reinterpret_cast<TWindowSearch*>(AParam);
  if (!::IsWindowVisible(AWindow) || TextOf(AWindow) != *Search->Text) return TRUE;
  Search->Found.push_back(AWindow);
  return FALSE;
}

BOOL CALLBACK FindTitledWith(HWND AWindow, LPARAM AParam) {
  auto* Search = reinterpret_cast<TWindowSearch*>(AParam);
  if (!::IsWindowVisible(AWindow) || TextOf(AWindow).find(*Search->Text) == std::wstring::npos) return TRUE;
  Search->Found.push_back(AWindow);
  return FALSE;
}

// The visible top-level windows of a process.
std::vector<HWND> WindowsOf(DWORD AProcessId) {
  TWindowSearch Search;
  Search.ProcessId = AProcessId;
  ::EnumWindows(&CollectOfProcess, reinterpret_cast<LPARAM>(&Search));
  return Search.Found;
}

// The visible child window of that text, at any depth; none when there is none.
HWND ChildTitled(HWND AParent, const std::wstring& AText) {
  TWindowSearch Search;
  Search.Text = &AText;
  ::EnumChildWindows(AParent, &FindTitled, reinterpret_cast<LPARAM>(&Search));
  return Search.Found.empty() ? nullptr : Search.Found.front();
}

// A top-level window whose title holds APart, of any process.
HWND WindowTitledWith(const std::wstring& APart) {
  TWindowSearch Search;
  Search.Text = &APart;
  ::EnumWindows(&FindTitledWith, reinterpret_cast<LPARAM>(&Search));
  return Search.Found.empty() ? nullptr : Search.Found.front();
}

// Waits, looking again every 50 ms, until AReady gives a window.
template <class TReady>
HWND WaitForWindow(TReady AReady) {
  const auto Deadline = TClock::now() + std::chrono::milliseconds(CeilingMs);
  for (;;) {
    if (const HWND Found = AReady()) return Found;
    if (TClock::now() >= Deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

// Installed by hand: the last page offers the settings file, checked while
// it is the template, and Finish opens it for editing.
TEST_F(Installer, TheFinishPageOpensTheSettingsFile) {
  const std::wstring Line = Quoted(BesideUs(KAL_SETUP_NAME)) + L" /D=" + Folder.wstring();
  testing_support::TSpawned Started = StartCommand(Line);
  ASSERT_TRUE(Started.Started) << Started.Error;
  TScopedHandle Process(Started.Process), Thread(Started.Thread);
  // The page's button of that text, once it can be pressed.
  const auto Button = [&](const std::wstring& AText) {
    return WaitForWindow([&]() -> HWND {
      for (const HWND Window : WindowsOf(Started.Id))
        if (const HWND Found = ChildTitled(Window, AText); Found && ::IsWindowEnabled(Found)) return Found;
      return nullptr;
    });
  };
  const HWND Install = Button(L"&Install");
  ASSERT_NE(Install, nullptr) << "no Install button";
  ::PostMessageW(Install, BM_CLICK, 0, 0);
  const HWND Finish = Button(L"&Finish");
  ASSERT_NE(Finish, nullptr) << "no finish page";
  // The page makes its controls after it names the button.
  const HWND Open = WaitForWindow([&] { return ChildTitled(::GetAncestor(Finish, GA_ROOT), L"Open the settings file"); });
  ASSERT_NE(Open, nullptr) << "the finish page has no option to open the settings file";
  EXPECT_EQ(::SendMessageW(Open, BM_GETCHECK, 0, 0), BST_CHECKED);
  ::PostMessageW(Finish, BM_CLICK, 0, 0);
  ASSERT_EQ(::WaitForSingleObject(Process.Get(), CeilingMs), WAIT_OBJECT_0);
  DWORD Code = 1;
  ::GetExitCodeProcess(Process.Get(), &Code);
  EXPECT_EQ(Code, 0u);
  ExpectInstalled();

  // The file opens in the editor the shell has for it.
  const HWND Editor = WaitForWindow([] { return WindowTitledWith(L"Start_Kalventra"); });
  ASSERT_NE(Editor, nullptr) << "the settings file was not opened";
  DWORD EditorId = 0;
  ::GetWindowThreadProcessId(Editor, &EditorId);
  TScopedHandle EditorProcess(::OpenProcess(SYNCHRONIZE, FALSE, EditorId));
  ::PostMessageW(Editor, WM_CLOSE, 0, 0);
  if (EditorProcess.IsValid()) {
    EXPECT_EQ(::WaitForSingleObject(EditorProcess.Get(), CeilingMs), WAIT_OBJECT_0);
  }

  // Once the file was edited, the option is offered unchecked.
  ServeVersion1030();
  Started = StartCommand(Line);
  ASSERT_TRUE(Started.Started) << Started.Error;
  TScopedHandle Again(Started.Process), AgainThread(Started.Thread);
  const HWND InstallAgain = Button(L"&Install");
  ASSERT_NE(InstallAgain, nullptr);
  ::PostMessageW(InstallAgain, BM_CLICK, 0, 0);
  const HWND FinishAgain = Button(L"&Finish");
  ASSERT_NE(FinishAgain, nullptr);
  const HWND OpenAgain =
      WaitForWindow([&] { return ChildTitled(::GetAncestor(FinishAgain, GA_ROOT), L"Open the settings file"); });
  ASSERT_NE(OpenAgain, nullptr);
  EXPECT_EQ(::SendMessageW(OpenAgain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ::PostMessageW(FinishAgain, BM_CLICK, 0, 0);
  ASSERT_EQ(::WaitForSingleObject(Again.Get(), CeilingMs), WAIT_OBJECT_0);
  EXPECT_EQ(WindowTitledWith(L"Start_Kalventra"), nullptr) << "opened although unchecked";

  ASSERT_EQ(Uninstall(), 0u);
  ExpectNothingLeft();
}

// The programs a release ships: stripped, without a link time, the very
// files of the build's release folder.
TEST_F(Installer, TheInstalledProgramsAreTheReleasesStrippedOnes) {
  ASSERT_EQ(Setup(Folder), 0u);
  for (const wchar_t* Each : {L"Start_Kalventra.exe", L"PdxDump.exe", L"ExplainLaunch.exe"}) {
    SCOPED_TRACE(Utf8(Each));
    const std::string Installed = ReadFileBytes(Folder / Each);
    EXPECT_EQ(Installed, ReadFileBytes(BesideUs(L"..") / L"release" / Each));
    const std::optional<TBuildTraces> Traces = ReadBuildTraces(Installed);
    ASSERT_TRUE(Traces) << "no PE header";
    EXPECT_EQ(Traces->TimeStamp, 0u);
    EXPECT_EQ(Traces->Symbols, 0u);
    EXPECT_EQ(Traces->DebugSections, std::vector<std::string>());
  }
  ASSERT_EQ(Uninstall(), 0u);
  ExpectNothingLeft();
}

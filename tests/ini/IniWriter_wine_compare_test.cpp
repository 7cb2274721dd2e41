// The Linux profile writer against the Windows one (WritePrivateProfileStringW
// run under Wine): the same starting files, written once by each, compared
// byte for byte. Where Wine differs from Windows, the Linux writer follows
// Windows, and the case names the difference it allows.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/IniFile.h"
#include "tests/support/ProgramSpawn.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// What Wine does that Windows does not.
enum TWineDifference : unsigned {
  None = 0,
  // Wine rewrites the whole file from its parse and leaves out blank lines;
  // Windows changes the lines it must and keeps every other.
  DropsBlankLines = 1,
  // Wine ends every line it writes with CR LF; the Linux writer keeps the
  // file's own line ends, as the launcher's users expect of a file they edit.
  RewritesLineEnds = 2,
};

// The Linux writer's output as Wine would have written it.
std::string AsWineWrites(std::string AContent, unsigned ADifferences) {
  if (ADifferences & RewritesLineEnds) {
    std::string Crlf;
    for (size_t I = 0; I < AContent.size(); ++I) {
      if (AContent[I] == '\n' && (I == 0 || AContent[I - 1] != '\r')) Crlf += '\r';
      Crlf += AContent[I];
    }
    AContent = Crlf;
  }
  if (ADifferences & DropsBlankLines) {
    std::string Kept;
    size_t Start = 0;
    while (Start < AContent.size()) {
      const size_t End = AContent.find('\n', Start);
      const std::string Line = AContent.substr(Start, End == std::string::npos ? std::string::npos : End + 1 - Start);
      if (Line != "\r\n" && Line != "\n") Kept += Line;
      Start = End == std::string::npos ? AContent.size() : End + 1;
    }
    AContent = Kept;
  }
  return AContent;
}

std::string Utf16Le(std::u16string_view AText) {
  std::string Result = "\xFF\xFE";
  for (const char16_t C : AText) Result += std::string{static_cast<char>(C & 0xFF), static_cast<char>(C >> 8)};
  return Result;
}

std::string HelperPath() {
  const char* Override = std::getenv("KAL_INI_HELPER");
  return Override != nullptr ? Override : KAL_INI_HELPER_DEFAULT;
}

// The Wine that runs the Windows build here (scripts/wine-env.sh says which).
std::string Wine() {
  const char* Chosen = std::getenv("KAL_WINE");
  return Chosen != nullptr && *Chosen != '\0' ? Chosen : "wine";
}

int RunUnderWine(const std::vector<std::string>& AArgs) {
  testing_support::TSpawnRequest Spawn;
  Spawn.Arguments = {Wine(), HelperPath()};
  Spawn.Arguments.insert(Spawn.Arguments.end(), AArgs.begin(), AArgs.end());
  Spawn.SearchPath = true;
  const pid_t Child = testing_support::SpawnProgram(Spawn).Pid();
  if (Child < 0) return -1;
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string WindowsPath(const fs::path& APath) {
  std::string Result = "Z:" + APath.string();
  for (char& C : Result)
    if (C == '/') C = '\\';
  return Result;
}

}  // namespace

TEST(IniWriterAgainstWindows, SameBytesOrAnExplainedDifference) {
  if (!fs::exists(HelperPath())) GTEST_SKIP() << "no Windows build of the helper at " << HelperPath();
  if (RunUnderWine({}) != 2) GTEST_SKIP() << "Wine cannot run the helper";

  struct Case {
    const char* Name;
    std::optional<std::string> Start;
    unsigned Differences;
  };
  const std::vector<Case> Cases = {
      {"missing", std::nullopt, None},
      {"empty", "", None},
      {"no section", "[Other]\r\na=1\r\n", None},
      {"section in other case", "[directories]\r\nx=1\r\n[Other]\r\nb=2\r\n", None},
      {"key in other case", "; comment\r\n[Directories]\r\ndatabasedir=old\r\nz=9\r\n", None},
      {"key twice", "[Directories]\r\nDatabaseDir=one\r\nDatabaseDir=two\r\n", None},
      {"section twice", "[Directories]\r\na=1\r\n[Directories]\r\nDatabaseDir=two\r\n", None},
      {"no final line end", "[Directories]\r\na=1", None},
      {"CR LF file with blank lines", "[Other]\r\na=1\r\n\r\n[Directories]\r\nb=2\r\n\r\n[Last]\r\nc=3\r\n",
       DropsBlankLines},
      {"LF file", "[Other]\na=1\n[Directories]\nb=2\n[Last]\nc=3\n", RewritesLineEnds},
      {"UTF-16 file", Utf16Le(u"[Other]\r\na=\u00C4\r\n[Directories]\r\nDatabaseDir=x\r\n"), None},
  };
  testing_support::TTempFolder Folder;
  for (const Case& C : Cases) {
    const fs::path Ours = Folder.Path() / "ours.ini";
    const fs::path Theirs = Folder.Path() / "theirs.ini";
    fs::remove(Ours);
    fs::remove(Theirs);
    if (C.Start) {
      WriteFileBytes(Ours, *C.Start);
      WriteFileBytes(Theirs, *C.Start);
    }
    platform::TProfileWrite Write;
    ASSERT_TRUE(platform::WriteIniValue(testing_support::ToText(Ours), u"Directories", u"DatabaseDir",
                                        u"D:\\Projects\\Harbour\\", Write))
        << C.Name << ": " << TextToUtf8(Write.Reason);
    ASSERT_EQ(RunUnderWine({WindowsPath(Theirs), "Directories", "DatabaseDir", "D:\\Projects\\Harbour\\"}), 0)
        << C.Name;
    EXPECT_EQ(AsWineWrites(ReadFileBytes(Ours), C.Differences), ReadFileBytes(Theirs)) << C.Name;
  }
}

/*
 * Judges from a Wine file's first bytes whether its 32-bit loader would start. A script is
 * searched for the loaders it names, while a 64-bit program called wine64 is expected to have its
 * loader in the same folder. An empty answer covers both a loader that would start and files that
 * settle nothing. The install command is worked out separately, from dpkg's own files.
 */
#include "wineprefix/Wine32Part.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Stream.h"
#include "platform/Files.h"
#include "platform/PathLookup.h"
#include "platform/PathText.h"
#include "platform/ProgramFormat.h"

namespace wineprefix {

namespace {

// The first bytes of a file; empty when it cannot be read.
std::string Head(const Text& APath, int32_t ASize) {
  try {
    const std::unique_ptr<TStream> File = platform::OpenFileForReading(APath);
    std::string Bytes(static_cast<size_t>(ASize), '\0');
    // A short file gives a shorter string, and a negative count gives an empty one.
    Bytes.resize(static_cast<size_t>(std::max(File->Read(Bytes.data(), ASize), 0)));
    return Bytes;
  } catch (const std::exception&) {
    return std::string();
  }
}

// The absolute paths a script names whose last name is "wine".
std::vector<Text> LoadersNamed(const std::string& AScript) {
  std::vector<Text> Result;
  const std::string Delimiters = " \t\r\n\"'`=;:()${}|&<>";
  size_t Start = 0;
  while ((Start = AScript.find('/', Start)) != std::string::npos) {
    // A slash inside a word, as in bin/wine, starts no absolute path, so the rest of that word is
    // skipped.
    if (Start > 0 && Delimiters.find(AScript[Start - 1]) == std::string::npos) {
      Start = AScript.find_first_of(Delimiters, Start);
      if (Start == std::string::npos) break;
      continue;
    }
    size_t End = AScript.find_first_of(Delimiters, Start);
    if (End == std::string::npos) End = AScript.size();
    const std::string Path = AScript.substr(Start, End - Start);
    // /usr/lib/wine/wine is taken, /usr/lib/wine/wine64 is not.
    if (Path.size() > 5 && Path.compare(Path.size() - 5, 5, "/wine") == 0) Result.push_back(NativeBytesToText(Path));
    Start = End;
  }
  return Result;
}

bool IsElf(const std::string& AHead, char AClass) {
  // The literal is split because E is a hexadecimal digit and would be read as part of \x7f. The
  // fifth byte is the ELF class: 1 for 32-bit, 2 for 64-bit.
  return AHead.size() > 4 && AHead.compare(0, 4, "\x7f" "ELF") == 0 && AHead[4] == AClass;
}

TWine32Part CannotRun(const Text& ALoader, const Text& AReason) {
  TWine32Part Part;
  Part.Loader = ALoader;
  Part.Reason = AReason;
  // There, and a 32-bit program, yet refused: the kernel runs none.
  Part.SystemRunsNone = platform::FileExists(ALoader) && IsElf(Head(ALoader, 5), '\x01');
  return Part;
}

}  // namespace

TWine32Part Find32BitPart(const Text& AWine) {
  const Text Wine = platform::FinalPath(AWine);
  if (Wine.empty()) return {};
  const std::string Start = Head(Wine, 8192);
  if (Start.rfind("#!", 0) == 0) {
    const std::vector<Text> Loaders = LoadersNamed(Start);
    if (Loaders.empty()) return {};
    Text FirstReason;
    // One loader that would start is enough. Otherwise the first one named is reported.
    for (const Text& Loader : Loaders) {
      Text Reason;
      if (platform::ProgramWouldStart(Loader, Reason)) return {};
      if (FirstReason.empty()) FirstReason = Reason;
    }
    return CannotRun(Loaders.front(), FirstReason);
  }
  if (IsElf(Start, '\x02') && platform::ExtractFileName(Wine) == u"wine64") {
    const Text Loader = platform::ExtractFilePath(Wine) + u"wine";
    Text Reason;
    if (platform::ProgramWouldStart(Loader, Reason)) return {};
    return CannotRun(Loader, Reason);
  }
  return {};
}

Text Wine32InstallCommand() {
  if (!platform::FileExists(u"/var/lib/dpkg/status")) return Text();
  const Text Install = u"sudo apt-get install wine32:i386";
  // dpkg lists the architectures it takes, its own first.
  const std::string Architectures = Head(u"/var/lib/dpkg/arch", 4096);
  // Line ends on both sides make i386 match as a whole line only, even as the first or last.
  const bool I386 = ("\n" + Architectures + "\n").find("\ni386\n") != std::string::npos;
  if (I386) return Install;
  return u"sudo dpkg --add-architecture i386 && sudo apt-get update && " + Install;
}

}  // namespace wineprefix

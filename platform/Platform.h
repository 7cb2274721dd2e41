#pragma once
// What the units need of the operating system that no test has to fake:
// the command line, the program's own path, files and code pages.
#include <memory>
#include <string_view>
#include <vector>

#include "core/MemoryStream.h"
#include "core/Stream.h"
#include "core/Text.h"

namespace platform {

// The program's parameters, without the program itself. On Windows they
// come from the raw command line, split as SplitCommandLine does.
std::vector<Text> CommandLineParameters();

// The full path of the running executable.
Text ExecutablePath();

// Project files come from Windows, where names match whatever their letter
// case. Where the file system tells case apart, an APath that does not
// exist as spelt is matched against its folder's entries with ASCII letter
// case ignored; returns the name found, or APath unchanged.
Text MatchFileNameCase(const Text& APath);

// These go to the file services in force (FileServices.h), whose contracts
// they have.
bool FileExists(const Text& APath);
std::unique_ptr<TStream> OpenFileForReading(const Text& APath);
void LoadFromFile(TMemoryStream& AStream, const Text& APath);

// 8-bit text through the system's ANSI code page.
Text AnsiToText(std::string_view ABytes);

}  // namespace platform

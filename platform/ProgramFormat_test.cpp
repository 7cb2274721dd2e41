#include "platform/ProgramFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/OwnProcess.h"
#include "platform/PathText.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::ToText;
using testing_support::WriteFileBytes;

namespace {

const bool OnWindows = platform::PathDelim == u'\\';

// A PE header as far as the start looks: "MZ", the offset of "PE\0\0" at
// 0x3C, then the machine.
std::string PeHeader(uint16_t AMachine) {
  std::string Bytes(0x48, '\0');
  Bytes[0] = 'M';
  Bytes[1] = 'Z';
  Bytes[0x3C] = 0x40;
  Bytes.replace(0x40, 4, std::string("PE\0\0", 4));
  Bytes[0x44] = static_cast<char>(AMachine & 0xFF);
  Bytes[0x45] = static_cast<char>(AMachine >> 8);
  return Bytes;
}

}  // namespace

TEST(ProgramFormat, OnlyWhatTheSystemWouldRunPasses) {
  testing_support::TTempFolder Folder;
  Text Reason;
  // This test program itself runs.
  EXPECT_TRUE(platform::ProgramWouldStart(platform::ExecutablePath(), Reason)) << TextToUtf8(Reason);

  struct Case {
    const char* Name;
    std::string Content;
    bool Executable;
  };
  const Case Cases[] = {
      {"text that is no program", "not a program\n", true},
      {"a program for another machine", OnWindows ? PeHeader(0xAA64) : "\x7f" "ELF\x01\x01\x01" + std::string(13, '\0'),
       true},
      {"a script whose interpreter is missing", "#!/no/such/interpreter\necho\n", true},
      {"a copy of a real program without its execute bit", "", false},
  };
  for (const Case& C : Cases) {
    if (OnWindows && !C.Executable) continue;  // Windows has no execute bit to lose
    const fs::path File = Folder.Path() / "KALVENTRA.EXE";
    fs::remove(File);
    if (C.Content.empty())
      fs::copy_file(testing_support::ToPath(platform::ExecutablePath()), File);
    else
      WriteFileBytes(File, C.Content);
    fs::permissions(File, C.Executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    Reason.clear();
    EXPECT_FALSE(platform::ProgramWouldStart(ToText(File), Reason)) << C.Name;
    EXPECT_FALSE(Reason.empty()) << C.Name;
    // The system's words, with the program's name where they have a place
    // for it.
    EXPECT_EQ(Reason.find(u"%1"), Text::npos) << C.Name << ": " << TextToUtf8(Reason);
  }
  if (!OnWindows) {
    WriteFileBytes(Folder.Path() / "script", "#!/bin/sh\nexit 0\n");
    fs::permissions(Folder.Path() / "script", fs::perms::owner_all);
    EXPECT_TRUE(platform::ProgramWouldStart(ToText(Folder.Path() / "script"), Reason)) << TextToUtf8(Reason);
  }
}

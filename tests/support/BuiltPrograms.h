#pragma once
// The programs this build made, which the end-to-end tests start: they
// stand beside the test program.
#include <filesystem>
#include <string>

namespace testing_support {

// AName ("Start_Kalventra", "SessionHelper") with this system's program
// extension.
std::filesystem::path BuiltProgram(const std::string& AName);

// A running suite session to be: the session helper copied into AFolder
// (made when missing) under a suite program's name (AName).
std::filesystem::path SessionProgram(const std::filesystem::path& AFolder, const std::string& AName);

}  // namespace testing_support

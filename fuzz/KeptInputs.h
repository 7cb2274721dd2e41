#pragma once
// The inputs kept for a fuzz target (seeds and what the fuzzer stopped on),
// as the build copies them beside the test program.
#include <string>
#include <utility>
#include <vector>

// Each input's file name and bytes; none when the folder is missing.
std::vector<std::pair<std::string, std::string>> KeptInputs(const std::string& ATarget);

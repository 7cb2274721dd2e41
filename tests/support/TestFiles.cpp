#include "tests/support/TestFiles.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

namespace testing_support {

TTempFolder::TTempFolder() {
  static std::atomic<unsigned> Counter{0};
  std::random_device Random;
  const auto Stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The counter separates folders made by one process; the clock and the random number make
  // clashes between processes unlikely.
  FPath = std::filesystem::temp_directory_path() /
          ("kalventra-test-" + std::to_string(Stamp % 1000000007) + "-" + std::to_string(Random()) + "-" +
           std::to_string(Counter++));
  std::filesystem::create_directories(FPath);
}

TTempFolder::~TTempFolder() {
  // The overload with an error code reports a failed removal without throwing, which a destructor
  // must not do.
  std::error_code Ignored;
  std::filesystem::remove_all(FPath, Ignored);
}

void WriteFileBytes(const std::filesystem::path& APath, const std::string& ABytes) {
  std::ofstream Out(APath, std::ios::binary | std::ios::trunc);
  Out.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
  // A failed open shows here too, since it leaves the stream in a failed state.
  if (!Out) throw std::runtime_error("cannot write " + APath.string());
}

std::string ReadFileBytes(const std::filesystem::path& APath) {
  std::ifstream In(APath, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + APath.string());
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

std::optional<std::string> ReadFileOnceThere(const std::filesystem::path& APath, std::chrono::milliseconds ACeiling) {
  const auto Deadline = std::chrono::steady_clock::now() + ACeiling;
  while (true) {
    std::ifstream In(APath, std::ios::binary);
    if (In) return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // Checked after the attempt, so even a ceiling of zero looks once.
    if (std::chrono::steady_clock::now() >= Deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Text WithLineFeeds(const Text& AText) {
  Text Result;
  for (size_t I = 0; I < AText.size(); ++I) {
    if (AText[I] == u'\r' && I + 1 < AText.size() && AText[I + 1] == u'\n') continue;
    Result += AText[I] == u'\r' ? u'\n' : AText[I];
  }
  return Result;
}

std::string VersionBytes(int32_t AVersion) {
  std::string Result(4, '\0');
  // For example, 258 gives 02 01 00 00.
  for (int I = 0; I < 4; ++I) Result[static_cast<size_t>(I)] = static_cast<char>((AVersion >> (8 * I)) & 0xFF);
  return Result;
}

}  // namespace testing_support

namespace testing_support {

bool HoldsBytes(const std::filesystem::path& APath, const std::string& ABytes, std::string* AWhy) {
  std::error_code Error;
  if (!std::filesystem::exists(APath, Error)) {
    if (AWhy != nullptr) *AWhy = APath.string() + " is not there";
    return false;
  }
  const std::string Held = ReadFileBytes(APath);
  if (Held == ABytes) return true;
  size_t At = 0;
  while (At < Held.size() && At < ABytes.size() && Held[At] == ABytes[At]) ++At;
  if (AWhy != nullptr)
    *AWhy = APath.string() + " holds " + std::to_string(Held.size()) + " bytes, not " + std::to_string(ABytes.size()) +
            "; from byte " + std::to_string(At) + ": \"" + Held.substr(At, 60) + "\" instead of \"" +
            ABytes.substr(At, 60) + "\"";
  return false;
}

}  // namespace testing_support

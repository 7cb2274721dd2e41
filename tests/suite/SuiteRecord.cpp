/*
 * Leaves the record beside the program, under a temporary name until it is written, and then
 * prints it.
 */
#include "tests/suite/SuiteRecord.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/Text.h"

namespace suite_record {

void Publish(const std::string& AExecutablePath, const std::string& ARecord) {
  const std::filesystem::path Folder = std::filesystem::path(Utf8ToText(AExecutablePath)).parent_path();
  const std::filesystem::path Temporary = Folder / (std::string(FileName) + ".tmp");
  {
    // The block ends the stream, so the text is flushed and the file closed before it is renamed.
    std::ofstream Out(Temporary, std::ios::binary | std::ios::trunc);
    Out << ARecord;
  }
  std::error_code Ignored;
  std::filesystem::rename(Temporary, Folder / FileName, Ignored);
  std::printf("Kalventra demo suite program received:\n%s", ARecord.c_str());
  std::fflush(stdout);
}

}  // namespace suite_record

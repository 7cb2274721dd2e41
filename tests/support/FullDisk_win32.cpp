/*
 * Mounts nothing on Windows: Problem() always gives the reason, and Fill returns false however
 * many pages are to stay free.
 */
#include "tests/support/FullDisk.h"

namespace testing_support {

TFullDisk::TFullDisk(const std::filesystem::path& AFolder, bool AOverlay)
    : FFolder(AFolder),
      FOverlay(AOverlay),
      FProblem("a Windows program mounts no file system; under Wine, wine_handover_e2e_test puts the prefix's "
               "Windows folder on a full one") {}

TFullDisk::~TFullDisk() = default;

bool TFullDisk::Fill(size_t) { return false; }

}  // namespace testing_support

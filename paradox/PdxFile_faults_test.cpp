// The table reader with one file operation failing: for every n, the n-th
// open or read of the table fails as the system would fail it, and the
// reader passes that error on; a table is never taken from bytes a failed
// read did not deliver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "paradox/PdxFile.h"
#include "tests/support/FaultyFiles.h"
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"

using testing_support::TFaultyFiles;
using testing_support::TFileOperationKind;

namespace {

// The kind of the error the reader raised, or empty when it read the table.
std::string OpenTable(const Text& APath, TFaultyFiles& AFiles, std::vector<int32_t>& AValues) {
  platform::TScopedFileServices Scope(AFiles);
  AValues.clear();
  try {
    TPdxFile File(APath);
    for (int32_t I = 0; TPdxRecord* Record = File.RecordInfo(I); ++I) AValues.push_back(Record->FieldAsInteger(u"N", -1));
  } catch (const Exception& Error) {
    return TextToUtf8(Error.Kind());
  }
  return std::string();
}

}  // namespace

TEST(PdxFileFaults, EachFailedReadOfATableIsPassedOn) {
  testing_support::TTempFolder Folder;
  // Several blocks, so that header, descriptors, names and each block come
  // in reads of their own.
  std::vector<std::string> Records;
  std::vector<int32_t> Expected;
  for (int32_t I = 0; I < 300; ++I) {
    Records.push_back(testing_support::EncodeLong(1000 + I) + testing_support::EncodeAlpha("row", 10));
    Expected.push_back(1000 + I);
  }
  testing_support::TTableLayout Layout;
  Layout.BlockKiB = 1;
  testing_support::WriteFileBytes(Folder.Path() / "T.DB",
                                  testing_support::BuildParadoxTable({{4, 4, "N"}, {1, 10, "Name"}}, Records, Layout));
  const Text Path = Folder / u"T.DB";

  std::vector<int32_t> Values;
  int Reads = 0;
  for (int N = 1;; ++N) {
    TFaultyFiles Files(N);
    const std::string Error = OpenTable(Path, Files, Values);
    if (!Files.Failed()) {
      EXPECT_EQ(Error, "");
      EXPECT_EQ(Values, Expected);
      break;
    }
    const bool Open = Files.Failed()->Kind == TFileOperationKind::Open;
    Reads += Open ? 0 : 1;
    EXPECT_EQ(Error, Open ? "EFOpenError" : "EReadError") << "operation " << N;
    EXPECT_TRUE(Values.empty()) << "operation " << N;
  }
  // The header, then the descriptors and names, then the five blocks of
  // 1 KiB through the reader's window: reads of their own, each a fault.
  EXPECT_GE(Reads, 3);
}

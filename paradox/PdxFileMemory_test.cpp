// What the reader allocates, counted by this program's own allocator: a
// table costs what its file holds, never what its header counts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "paradox/PdxFile.h"
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"

namespace {

std::atomic<size_t> Live{0};
std::atomic<size_t> Peak{0};
// Each block starts with its size; 16 bytes keep malloc's alignment.
constexpr size_t SizeHeader = 16;

void* Allocate(size_t ASize) {
  void* Block = std::malloc(ASize + SizeHeader);
  if (Block == nullptr) throw std::bad_alloc();
  std::memcpy(Block, &ASize, sizeof ASize);
  const size_t Now = Live += ASize;
  size_t Seen = Peak;
  while (Now > Seen && !Peak.compare_exchange_weak(Seen, Now)) {
  }
  return static_cast<char*>(Block) + SizeHeader;
}

void Release(void* APointer) {
  if (APointer == nullptr) return;
  char* Block = static_cast<char*>(APointer) - SizeHeader;
  size_t Size;
  std::memcpy(&Size, Block, sizeof Size);
  Live -= Size;
  std::free(Block);
}

// The most that was held at once since the last call, above what was held then.
size_t PeakSince(size_t& ABase) {
  const size_t Result = Peak - ABase;
  ABase = Live;
  Peak = ABase;
  return Result;
}

}  // namespace

void* operator new(size_t ASize) { return Allocate(ASize); }
void* operator new[](size_t ASize) { return Allocate(ASize); }
void* operator new(size_t ASize, const std::nothrow_t&) noexcept {
  try {
    return Allocate(ASize);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t ASize, const std::nothrow_t& ATag) noexcept { return operator new(ASize, ATag); }
void operator delete(void* APointer) noexcept { Release(APointer); }
void operator delete[](void* APointer) noexcept { Release(APointer); }
void operator delete(void* APointer, size_t) noexcept { Release(APointer); }
void operator delete[](void* APointer, size_t) noexcept { Release(APointer); }
void operator delete(void* APointer, const std::nothrow_t&) noexcept { Release(APointer); }
void operator delete[](void* APointer, const std::nothrow_t&) noexcept { Release(APointer); }

using namespace testing_support;

TEST(PdxFileMemory, AHeaderClaimingTwoBillionRecordsCostsWhatTheFileHolds) {
  // 16 bytes: records of 16384 bytes, 2^31 - 1 of them, in 65535 blocks of
  // 1 KiB that all lie past the file's end.
  TTempFolder Folder;
  const std::string Bytes("\x00\x40\x00\x08\x02\x01\xff\xff\xff\x7f\x01\x00\xff\xff\x01\x00", 16);
  WriteFileBytes(Folder.Path() / "DBID.DB", Bytes);
  size_t Base = Live;
  PeakSince(Base);
  TPdxFile File(Folder / u"DBID.DB");
  EXPECT_LT(PeakSince(Base), 64u * 1024);
  EXPECT_EQ(File.RecordCount(), 0x7fffffff);
  EXPECT_EQ(File.FieldIndex(u"DBVRS"), -1);
  // Every block past the end still gives its one record of zeros.
  ASSERT_NE(File.RecordInfo(65534), nullptr);
  EXPECT_EQ(File.RecordInfo(65534)->Data(0), 0);
  EXPECT_EQ(File.RecordInfo(65535), nullptr);
  EXPECT_EQ(File.RecordInfo(65534), File.RecordInfo(65534));
}

TEST(PdxFileMemory, ReadingEveryFieldCostsTheFieldsSizes) {
  // 20,000 records of 20 bytes, every field read, each kept in its record's
  // value buffer: a few dozen bytes a record, not kilobytes.
  constexpr int32_t Count = 20000;
  std::vector<std::string> Records;
  for (int32_t I = 0; I < Count; ++I) Records.push_back(EncodeLong(I) + EncodeAlpha("record " + std::to_string(I), 16));
  TTempFolder Folder;
  WriteFileBytes(Folder.Path() / "t.db", BuildParadoxTable({{4, 4, "ID"}, {1, 16, "NAME"}}, Records));
  Records.clear();
  size_t Base = Live;
  PeakSince(Base);
  TPdxFile File(Folder / u"t.db");
  for (int32_t I = 0; I < Count; ++I) {
    TPdxRecord& Record = *File.RecordInfo(I);
    ASSERT_EQ(Record.FieldAsInteger(u"ID", -1), I);
    ASSERT_EQ(Record.FieldAsString(u"NAME", u"").size(), 7 + std::to_string(I).size());
  }
  EXPECT_LT(PeakSince(Base), size_t{Count} * 100);
}

TEST(PdxFileMemory, AStreamedTableHoldsOneWindowOfItsFileWhateverItsSize) {
  // Tables of 100,000 and 400,000 records of 20 bytes, read through a cursor:
  // the same memory for both, the file's window and no more.
  TTempFolder Folder;
  size_t Peaks[2] = {};
  const int32_t Counts[2] = {100000, 400000};
  for (int Case = 0; Case < 2; ++Case) {
    std::vector<std::string> Records;
    for (int32_t I = 0; I < Counts[Case]; ++I)
      Records.push_back(EncodeLong(I) + EncodeAlpha("record " + std::to_string(I), 16));
    TTableLayout Layout;
    Layout.BlockKiB = 16;
    WriteFileBytes(Folder.Path() / "t.db", BuildParadoxTable({{4, 4, "ID"}, {1, 16, "NAME"}}, Records, Layout));
    Records = {};
    size_t Base = Live;
    PeakSince(Base);
    TPdxFile File(Folder / u"t.db", TPdxRecordReading::Streamed);
    EXPECT_EQ(File.RecordInfo(0), nullptr);
    TPdxRecordCursor Cursor(File);
    int32_t Index = 0;
    for (const uint8_t* Record; (Record = Cursor.Next()) != nullptr; ++Index) {
      // The Long's big-endian bytes, the sign bit flipped.
      const int32_t Id = static_cast<int32_t>((uint32_t{Record[0]} << 24 | uint32_t{Record[1]} << 16 |
                                               uint32_t{Record[2]} << 8 | Record[3]) ^ 0x80000000u);
      ASSERT_EQ(Id, Index);
    }
    EXPECT_EQ(Index, Counts[Case]);
    EXPECT_EQ(Cursor.RecordsGiven(), Counts[Case]);
    EXPECT_EQ(Cursor.RecordsPastTheEnd(), 0);
    Peaks[Case] = PeakSince(Base);
  }
  EXPECT_LT(Peaks[1], (size_t{1} << 20) + 64 * 1024);
  EXPECT_LT(Peaks[1], Peaks[0] + 64 * 1024) << Peaks[0];
}

/*
 * Tests reading from blob files that BuildBlobFile makes in memory, together with a reference for
 * each value. One half checks that values come back unchanged, from the leader or the file; the
 * other pairs files and references that disagree and expects EReadError. The local Read turns a
 * field's bytes into a value, and Reference makes the ten placing bytes by hand. The last test
 * uses a real folder, since it is about file names.
 */
#include "paradox/PdxBlobFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/MemoryStream.h"
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

std::unique_ptr<TStream> StreamOf(const std::string& ABytes) {
  auto Stream = std::make_unique<TMemoryStream>();
  Stream->Write(ABytes.data(), static_cast<int32_t>(ABytes.size()));
  Stream->SetPosition(0);
  return Stream;
}

// The value a field of ALeaderSize + 10 bytes places, read through AFile.
std::string Read(TPdxBlobFile& AFile, const std::string& AField) {
  // The reference points into AField, which lives until this function returns.
  const TPdxBlobReference Reference(reinterpret_cast<const uint8_t*>(AField.data()), static_cast<int32_t>(AField.size()));
  std::vector<uint8_t> Value;
  AFile.Read(Reference, Value);
  return std::string(Value.begin(), Value.end());
}

// Writes both numbers low byte first, as the reader expects: position 4096 and length 40 become 00
// 10 00 00 28 00 00 00. The last two bytes stay zero; the reader does not look at them.
std::string Reference(uint32_t APosition, uint32_t ALength) {
  std::string Result(10, '\0');
  for (int I = 0; I < 4; ++I) {
    Result[static_cast<size_t>(I)] = static_cast<char>(APosition >> (8 * I));
    Result[static_cast<size_t>(4 + I)] = static_cast<char>(ALength >> (8 * I));
  }
  return Result;
}

}  // namespace

TEST(PdxBlobFile, ValuesOfEverySizeReadBackAsWritten) {
  // The last value is given its length of 3, since its zero byte would otherwise end it after "a".
  const std::vector<std::string> Values = {
      "", "short", std::string(30, 'm'), std::string(16, 's'), std::string(SmallBlobLimit, 'e'),
      std::string(3001, '\xB0'), std::string(9000, 'x'), std::string("a\0b", 3)};
  std::vector<std::string> References;
  TPdxBlobFile File(StreamOf(BuildBlobFile(Values, References)));
  for (size_t I = 0; I < Values.size(); ++I) {
    SCOPED_TRACE(I);
    // A leader of 10 bytes holds the short values whole; the file gives the rest.
    EXPECT_EQ(Read(File, EncodeBlobField(Values[I], References[I], 10)), Values[I]);
    // Without a leader, each value except the empty one has to come from the file.
    EXPECT_EQ(Read(File, EncodeBlobField(Values[I], References[I], 0)), Values[I]);
  }
}

TEST(PdxBlobFile, AValueInTheLeaderNeedsNoBlobFile) {
  // The file is empty, so any attempt to read a block from it would raise an error.
  TPdxBlobFile Empty(StreamOf(""));
  EXPECT_EQ(Read(Empty, EncodeBlobField("abc", Reference(0, 3), 5)), "abc");
  EXPECT_EQ(Read(Empty, EncodeBlobField("", Reference(0, 0), 0)), "");
}

TEST(PdxBlobFile, WhatTheFileDoesNotHoldAsPlacedIsAnError) {
  std::vector<std::string> References;
  const std::string Blobs = BuildBlobFile({std::string(40, 's'), std::string(5000, 'b')}, References);
  // Slotted has a low byte of 0, which is slot 0 of the block at 4096; the 0xFF in Own marks a
  // value with a block of its own at 8192.
  const uint32_t Slotted = 4096, Own = 8192 + 0xFF;
  std::string WrongLength = Blobs;
  // 5000 is 0x1388, so a low byte of 1 makes the block's length 0x1301, which is 4865 and no
  // longer matches the record.
  WrongLength[8192 + 3] = 1;  // the block says 5001 bytes
  std::string OneChunk = Blobs;
  // The 9 header bytes come off as well, which leaves room for 4087.
  OneChunk[8192 + 1] = 1;  // 4096 bytes, too few for 5000
  std::string HugeRoom = Blobs;
  HugeRoom[8192 + 1] = '\xFF';  // 65535 chunks
  HugeRoom[8192 + 2] = '\xFF';
  HugeRoom.replace(8192 + 3, 4, std::string("\x00\x00\x00\x10", 4));  // 256 MiB
  // The 40-byte value takes three units of 16, so its slot has room for 48 bytes and 49 is the
  // first length refused. In the file cut to 100 bytes of the block, the slot's entry is still
  // there but its value is not.
  const struct {
    const char* What;
    std::string File;
    std::string Field;
  } Cases[] = {
      {"field too short", Blobs, std::string(9, '\x01')},
      {"slot past the 64", Blobs, Reference(Slotted + 64, 40)},
      {"empty slot", Blobs, Reference(Slotted + 1, 40)},
      {"longer than its slot", Blobs, Reference(Slotted, 49)},
      {"slot of a single value's block", Blobs, Reference(8192, 40)},
      {"single value in a block of slots", Blobs, Reference(Slotted + 0xFF, 40)},
      {"the file's header block", Blobs, Reference(0xFF, 40)},
      {"block past the end", Blobs, Reference(1u << 30 | 0xFF, 40)},
      {"length other than the block's", Blobs, Reference(Own, 4999)},
      {"block says another length", WrongLength, Reference(Own, 5000)},
      {"more than its block's room", OneChunk, Reference(Own, 5000)},
      {"larger than the file", HugeRoom, Reference(Own, 0x10000000)},
      {"cut short", Blobs.substr(0, 8192 + 4000), Reference(Own, 5000)},
      {"slot past a cut file", Blobs.substr(0, 4096 + 100), Reference(Slotted, 40)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TPdxBlobFile File(StreamOf(Case.File));
    try {
      Read(File, Case.Field);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& Error) {
      // The text is checked too, so that an EReadError raised elsewhere, without these words, does
      // not pass for a detected mismatch.
      EXPECT_NE(TextToUtf8(Error.Message()).find("blob file"), std::string::npos) << Error.what();
    }
  }
}

TEST(PdxBlobFile, FoundBesideItsTableInAnyLetterCase) {
  TTempFolder Folder;
  std::vector<std::string> References;
  // Neither .MB nor the table's own lower case matches this spelling, so the name must be looked
  // up in the folder.
  WriteFileBytes(Folder.Path() / "Orders.Mb", BuildBlobFile({std::string(100, 'v')}, References));
  TPdxBlobFile File(TPdxBlobFile::NameBeside(Folder / u"Orders.db"));
  EXPECT_EQ(Read(File, EncodeBlobField("", References[0], 0)), std::string(100, 'v'));
  // A missing blob file is reported as a failure to open, distinct from the EReadError for damaged
  // content.
  EXPECT_THROW(TPdxBlobFile(TPdxBlobFile::NameBeside(Folder / u"Other.db")), EFOpenError);
}

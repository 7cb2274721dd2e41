/*
 * Builds table and blob files as byte strings in memory. Numbers in the file structures are
 * written low byte first, those in field values high byte first. Callers join encoded values into
 * records, which BuildParadoxTable lays out in fixed-size blocks behind a header. For blob fields
 * BuildBlobFile runs first, because the references it hands back go through EncodeBlobField into
 * the records.
 */
#include "tests/support/ParadoxTables.h"

#include <cstring>

namespace testing_support {

namespace {

// Overwrites bytes in place: AOut must already reach past AAt + 1.
void Put16(std::string& AOut, size_t AAt, uint16_t AValue) {
  AOut[AAt] = static_cast<char>(AValue & 0xFF);
  AOut[AAt + 1] = static_cast<char>(AValue >> 8);
}

void Put32(std::string& AOut, size_t AAt, uint32_t AValue) {
  for (int I = 0; I < 4; ++I) AOut[AAt + static_cast<size_t>(I)] = static_cast<char>((AValue >> (8 * I)) & 0xFF);
}

std::string BigEndian(uint64_t AValue, size_t ASize) {
  std::string Result(ASize, '\0');
  for (size_t I = 0; I < ASize; ++I) Result[ASize - 1 - I] = static_cast<char>((AValue >> (8 * I)) & 0xFF);
  return Result;
}

}  // namespace

// Flipping the sign bit makes the bytes sort as the numbers do: -1 gives 7F FF, 0 gives 80 00, 1
// gives 80 01.
std::string EncodeShort(int16_t AValue) { return BigEndian(static_cast<uint16_t>(AValue) ^ 0x8000u, 2); }

std::string EncodeLong(int32_t AValue) { return BigEndian(static_cast<uint32_t>(AValue) ^ 0x80000000u, 4); }

std::string EncodeNumber(double AValue) {
  uint64_t Bits;
  std::memcpy(&Bits, &AValue, sizeof Bits);
  // Negative numbers have all bits inverted so that larger magnitudes sort lower: -1.0 starts with
  // 40 0F, 1.0 with BF F0.
  Bits = (Bits >> 63) == 0 ? Bits | (uint64_t{1} << 63) : ~Bits;
  return BigEndian(Bits, 8);
}

std::string EncodeAlpha(const std::string& AText, size_t ASize) {
  std::string Result = AText.substr(0, ASize);
  Result.resize(ASize, '\0');
  return Result;
}

std::string BuildBlobFile(const std::vector<std::string>& AValues, std::vector<std::string>& AReferences) {
  constexpr size_t Chunk = 4096, SlotsEnd = 12 + 64 * 5;
  std::string File(Chunk, '\0');
  File[1] = 1;
  // Slot 64 means that no block is open, so the first small value starts one.
  size_t Slotted = 0, Slot = 64, Used = Chunk;  // the block of slots being filled
  AReferences.clear();
  for (size_t I = 0; I < AValues.size(); ++I) {
    const std::string& Value = AValues[I];
    std::string Reference(10, '\0');
    const auto Modification = static_cast<uint16_t>(I + 1);
    if (Value.size() <= SmallBlobLimit) {
      // Rounded up to 16 bytes: a value of 20 bytes takes 32.
      const size_t Room = (Value.size() + 15) / 16 * 16;
      if (Slot == 64 || Used + Room > Chunk) {
        Slotted = File.size();
        File += std::string(Chunk, '\0');
        File[Slotted] = 3;
        File[Slotted + 1] = 1;
        Slot = 0;
        // The slots end at 332, so the values start at 336, the next multiple of 16.
        Used = (SlotsEnd + 15) / 16 * 16;
      }
      const size_t Entry = Slotted + 12 + Slot * 5;
      // Place and room are kept in units of 16 bytes. A first value of 20 bytes gets 21, 2, its
      // modification number and the remainder 4.
      File[Entry] = static_cast<char>(Used / 16);
      File[Entry + 1] = static_cast<char>(Room / 16);
      Put16(File, Entry + 2, Modification);
      File[Entry + 4] = static_cast<char>(Value.size() % 16);
      File.replace(Slotted + Used, Value.size(), Value);
      // Blocks start at multiples of 4096, which leaves the low byte free for the slot: slot 2 of
      // the block at 4096 gives 0x1002. A value in its own block has 0xFF there.
      Put32(Reference, 0, static_cast<uint32_t>(Slotted + Slot));
      Used += Room;
      ++Slot;
    } else {
      // Slotted and Used stay as they are, so later small values go on filling the slot block
      // opened before this one.
      const size_t Block = File.size();
      // The 9 bytes ahead of the value count too: 5000 bytes need 5009, so two chunks.
      const size_t Chunks = (9 + Value.size() + Chunk - 1) / Chunk;
      File += std::string(Chunks * Chunk, '\0');
      File[Block] = 2;
      Put16(File, Block + 1, static_cast<uint16_t>(Chunks));
      Put32(File, Block + 3, static_cast<uint32_t>(Value.size()));
      Put16(File, Block + 7, Modification);
      File.replace(Block + 9, Value.size(), Value);
      Put32(Reference, 0, static_cast<uint32_t>(Block + 0xFF));
    }
    Put32(Reference, 4, static_cast<uint32_t>(Value.size()));
    Put16(Reference, 8, Modification);
    AReferences.push_back(Reference);
  }
  return File;
}

std::string EncodeBlobField(const std::string& AValue, const std::string& AReference, size_t ALeaderSize) {
  return EncodeAlpha(AValue, ALeaderSize) + AReference;
}

std::string BuildParadoxTable(const std::vector<TTableField>& AFields, const std::vector<std::string>& ARecords,
                              const TTableLayout& ALayout) {
  size_t RecordSize = 0;
  for (const TTableField& Field : AFields) RecordSize += Field.Type == 23 ? 17 : Field.Size;
  const size_t BlockSize = size_t{ALayout.BlockKiB} * 1024;
  // Six bytes of a block go to its own header: 2 KiB with records of 100 bytes holds 20, so 41
  // records need three blocks. The 1 avoids dividing by zero when there are no fields.
  const size_t PerBlock = RecordSize == 0 ? 1 : (BlockSize - 6) / RecordSize;
  const size_t Blocks = ARecords.empty() ? 0 : (ARecords.size() + PerBlock - 1) / PerBlock;
  const bool At120 = ALayout.FileVersionID >= 5 &&
                     (ALayout.FileType == 0 || ALayout.FileType == 2 || ALayout.FileType == 3 || ALayout.FileType == 5);
  const size_t Descriptors = At120 ? 120 : 88;

  // The header, the descriptors, the pointer slots, the names.
  std::string Head(630, '\0');
  Put16(Head, 0, static_cast<uint16_t>(RecordSize));
  Head[4] = static_cast<char>(ALayout.FileType);
  Head[5] = static_cast<char>(ALayout.BlockKiB);
  Put32(Head, 6, static_cast<uint32_t>(ALayout.NumRecords < 0 ? static_cast<int32_t>(ARecords.size()) : ALayout.NumRecords));
  Put16(Head, 12, static_cast<uint16_t>(Blocks));
  Put16(Head, 14, Blocks > 0 ? 1 : 0);
  Put16(Head, 16, static_cast<uint16_t>(Blocks));
  Put16(Head, 33, static_cast<uint16_t>(AFields.size()));
  Put32(Head, 52, 0xDEADBEEF);  // what the file says here is not used
  Head[57] = static_cast<char>(ALayout.FileVersionID);
  if (At120) Put16(Head, 106, ALayout.CodePage);
  // The larger buffer gave the writes above room; the descriptors must follow at exactly 88 or
  // 120.
  Head.resize(Descriptors);
  for (const TTableField& Field : AFields) {
    Head += static_cast<char>(Field.Type);
    Head += static_cast<char>(Field.Size);
  }
  Head += std::string(4 + 4 * AFields.size(), '\x01');
  if (ALayout.TableNameArea.empty()) {
    Head += "Xtable.db" + std::string(ALayout.NameGap, '\0');
  } else {
    std::string Area = ALayout.TableNameArea;
    Area.resize(ALayout.FileVersionID >= 12 ? 261 : 79, '\0');
    Head += Area;
  }
  for (const TTableField& Field : AFields) Head += Field.Name + std::string(ALayout.NameGap, '\0');
  const size_t HeaderSize = (Head.size() + 2047) / 2048 * 2048;
  Head.resize(HeaderSize, '\0');
  // Known once the names are in and the size is rounded up to 2048.
  Put16(Head, 2, static_cast<uint16_t>(HeaderSize));

  std::string File = Head;
  for (size_t Block = 0; Block < Blocks; ++Block) {
    std::string Data(BlockSize, '\0');
    const size_t First = Block * PerBlock;
    const size_t Count = std::min(PerBlock, ARecords.size() - First);
    const uint16_t Next = ALayout.ReverseBlockChain ? static_cast<uint16_t>(Block) : static_cast<uint16_t>(Block + 2);
    Put16(Data, 0, Block + 1 == Blocks ? 0 : Next);
    // Blocks are numbered from 1 and 0 means none, so the zero-based index is the number of the
    // block before.
    Put16(Data, 2, static_cast<uint16_t>(Block));
    // The offset of the last record from the first: three records of 100 bytes give 200. Count is
    // at least 1, as Blocks was rounded up from the records.
    Put16(Data, 4, static_cast<uint16_t>((Count - 1) * RecordSize));
    for (size_t R = 0; R < Count; ++R) {
      std::string Record = ARecords[First + R];
      // Cut or padded to the exact size, so the replacement keeps the block's length.
      Record.resize(RecordSize, '\0');
      Data.replace(6 + R * RecordSize, RecordSize, Record);
    }
    File += Data;
  }
  return File;
}

}  // namespace testing_support

/*
 * Fetches the values that table records refer to. Read takes a value from the leader if it is
 * whole there; otherwise it splits the position into block and slot and calls ReadOwnBlock or
 * ReadSlot. Both get the start of the block from Chunk, which keeps the chunk read last, and
 * compare the record's claims with the block and the file before they change AValue. A mismatch
 * ends in Damaged, which throws EReadError.
 */
#include "paradox/PdxBlobFile.h"

#include <algorithm>
#include <cstring>

#include "core/Exceptions.h"
#include "platform/Files.h"
#include "platform/PathText.h"

namespace {

// A block starts with its type and its length in 4 KiB chunks.
constexpr uint8_t OwnBlock = 2;      // one value: its length, a modification count, the value
constexpr uint8_t SlottedBlock = 3;  // small values, placed by 64 slots of 5 bytes from byte 12
// Type 1 byte, chunk count 2, value length 4, modification count 2.
constexpr int64_t OwnBlockHeader = 9;
constexpr int64_t SlotsStart = 12;
constexpr int64_t SlotSize = 5;
constexpr uint32_t SlotCount = 64;
constexpr uint32_t OwnBlockSlot = 0xFF;

// Reads a number stored low byte first: the bytes 01 02 give 0x0201, or 513. ACount is at most 4,
// as more would not fit the result.
uint32_t Little(const uint8_t* ABytes, int ACount) {
  uint32_t Value = 0;
  for (int I = ACount - 1; I >= 0; --I) Value = Value << 8 | ABytes[I];
  return Value;
}

[[noreturn]] void Damaged(const Text& AWhat) { throw EReadError(u"Damaged blob file: " + AWhat); }

}  // namespace

TPdxBlobReference::TPdxBlobReference(const uint8_t* AField, int32_t ALength)
    : FLeader(AField), FLeaderSize(ALength - Size) {
  // A field of 9 bytes gives a leader size of -1. Nothing is read from it, and position and length
  // stay 0.
  if (!Valid()) return;
  const uint8_t* Place = AField + FLeaderSize;
  FPosition = Little(Place, 4);
  FLength = Little(Place + 4, 4);
}

TPdxBlobFile::TPdxBlobFile(const Text& AFilename) : TPdxBlobFile(platform::OpenFileForReading(AFilename)) {}

// The size must come from FStream, as AStream is already moved from; this relies on FStream being
// declared before FSize.
TPdxBlobFile::TPdxBlobFile(std::unique_ptr<TStream> AStream) : FStream(std::move(AStream)), FSize(FStream->Size()) {}

Text TPdxBlobFile::NameBeside(const Text& ATablePath) {
  return platform::MatchFileNameCase(platform::ChangeFileExt(ATablePath, u".MB"));
}

void TPdxBlobFile::Read(const TPdxBlobReference& AReference, std::vector<uint8_t>& AValue) {
  if (!AReference.Valid()) Damaged(u"the field is too short to place a value");
  if (AReference.InLeader()) {
    AValue.assign(AReference.Leader(), AReference.Leader() + AReference.Length());
    return;
  }
  // Position 0x10FF, for example, is block 0x1000 with slot 0xFF.
  const int64_t Block = AReference.Position() & ~uint32_t{0xFF};
  const uint32_t Slot = AReference.Position() & 0xFF;
  if (Slot == OwnBlockSlot) ReadOwnBlock(Block, AReference, AValue);
  else ReadSlot(Block, Slot, AReference, AValue);
}

const std::vector<uint8_t>& TPdxBlobFile::Chunk(int64_t ABlock) {
  if (ABlock != FChunkStart) {
    // A block cut off by the file's end gives a shorter chunk, and one beyond it an empty chunk,
    // so callers check the size before they index. The next call may overwrite the chunk returned.
    FChunk.resize(static_cast<size_t>(std::clamp<int64_t>(FSize - ABlock, 0, ChunkSize)));
    // Marks the chunk as unknown during the read; if the read throws, a half-filled chunk is not
    // taken for a good one later.
    FChunkStart = -1;
    FStream->SetPosition(ABlock);
    FStream->ReadBuffer(FChunk.data(), static_cast<int64_t>(FChunk.size()));
    FChunkStart = ABlock;
  }
  return FChunk;
}

void TPdxBlobFile::ReadOwnBlock(int64_t ABlock, const TPdxBlobReference& AReference, std::vector<uint8_t>& AValue) {
  const std::vector<uint8_t>& Head = Chunk(ABlock);
  const Text Where = u"the block at " + IntToText(ABlock);
  if (static_cast<int64_t>(Head.size()) < OwnBlockHeader) Damaged(Where + u" lies past the file's end");
  if (Head[0] != OwnBlock) Damaged(Where + u" holds no single value (block type " + IntToText(Head[0]) + u")");
  // Two chunks have room for 2 * 4096 - 9 = 8183 bytes, one for 4087.
  const int64_t Room = int64_t{Little(&Head[1], 2)} * ChunkSize - OwnBlockHeader;
  const int64_t Length = AReference.Length();
  if (Little(&Head[3], 4) != AReference.Length())
    Damaged(Where + u" holds a value of " + IntToText(Little(&Head[3], 4)) + u" bytes, the record one of " + IntToText(Length));
  if (Length > Room) Damaged(Where + u" has no room for a value of " + IntToText(Length) + u" bytes");
  // Must come before the resize, so that a damaged length cannot claim memory beyond the file's
  // size.
  if (ABlock + OwnBlockHeader + Length > FSize)
    Damaged(Where + u": a value of " + IntToText(Length) + u" bytes runs past the file's end (" + IntToText(FSize) + u" bytes)");
  AValue.resize(static_cast<size_t>(Length));
  FStream->SetPosition(ABlock + OwnBlockHeader);
  FStream->ReadBuffer(AValue.data(), Length);
}

void TPdxBlobFile::ReadSlot(int64_t ABlock, uint32_t ASlot, const TPdxBlobReference& AReference,
                            std::vector<uint8_t>& AValue) {
  const Text Where = u"slot " + IntToText(ASlot) + u" of the block at " + IntToText(ABlock);
  if (ASlot >= SlotCount) Damaged(Where + u": a block has " + IntToText(SlotCount) + u" slots");
  const std::vector<uint8_t>& Block = Chunk(ABlock);
  // The last slot, 63, starts at 12 + 63 * 5 = 327, so the slots end before byte 332.
  const int64_t SlotAt = SlotsStart + ASlot * SlotSize;
  if (static_cast<int64_t>(Block.size()) < SlotAt + SlotSize) Damaged(Where + u" lies past the file's end");
  if (Block[0] != SlottedBlock) Damaged(Where + u": the block holds no small values (block type " + IntToText(Block[0]) + u")");
  const uint8_t* Entry = &Block[static_cast<size_t>(SlotAt)];
  // Start and room are counted in units of 16 bytes. A start of 0 would be the block's own header,
  // so it marks an empty slot.
  const int64_t Start = int64_t{Entry[0]} * 16;
  const int64_t Room = int64_t{Entry[1]} * 16;
  const int64_t Length = AReference.Length();
  if (Start == 0) Damaged(Where + u" is empty");
  if (Length > Room) Damaged(Where + u" has room for " + IntToText(Room) + u" bytes, the record places " + IntToText(Length));
  if (Start + Length > static_cast<int64_t>(Block.size())) Damaged(Where + u": its value runs past the file's end");
  AValue.assign(Block.begin() + Start, Block.begin() + Start + Length);
}

#pragma once
// The blob file (.MB) beside a Paradox table, where memo, formatted memo,
// binary, graphic and OLE values live beyond the few bytes their field keeps
// in the record. Read-only; a value is read when asked for, and never more
// bytes are taken than the file holds, whatever a record claims.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "core/Text.h"

// What a memo or blob field holds in its record: the value's first bytes
// (the leader), then 10 bytes that place the whole value in the blob file.
class TPdxBlobReference {
 public:
  static constexpr int32_t Size = 10;

  // From the field's stored bytes, which must outlive the reference.
  TPdxBlobReference(const uint8_t* AField, int32_t ALength);

  // False for a field too short to hold a reference.
  bool Valid() const { return FLeaderSize >= 0; }
  // Where the value's block starts; its low byte is the value's slot in a
  // block of small values, or 0xFF for a value with blocks of its own.
  uint32_t Position() const { return FPosition; }
  uint32_t Length() const { return FLength; }
  // The leader holds the whole value: no blob file is needed.
  bool InLeader() const { return Valid() && FLength <= static_cast<uint32_t>(FLeaderSize); }
  const uint8_t* Leader() const { return FLeader; }
  int32_t LeaderSize() const { return FLeaderSize; }

 private:
  const uint8_t* FLeader;
  int32_t FLeaderSize;
  uint32_t FPosition = 0;
  uint32_t FLength = 0;
};

class TPdxBlobFile {
 public:
  // Opens the file as tables are opened (others may read it, not write it).
  explicit TPdxBlobFile(const Text& AFilename);
  explicit TPdxBlobFile(std::unique_ptr<TStream> AStream);

  // The blob file of the table at ATablePath: the same name with the
  // extension .MB, in whatever letter case its folder spells it.
  static Text NameBeside(const Text& ATablePath);

  // The value AReference places, into AValue (from the leader when it holds
  // it all). Raises EReadError when the file does not hold the value as the
  // reference places it.
  void Read(const TPdxBlobReference& AReference, std::vector<uint8_t>& AValue);

 private:
  static constexpr int64_t ChunkSize = 4096;

  void ReadOwnBlock(int64_t ABlock, const TPdxBlobReference& AReference, std::vector<uint8_t>& AValue);
  void ReadSlot(int64_t ABlock, uint32_t ASlot, const TPdxBlobReference& AReference, std::vector<uint8_t>& AValue);
  // The first chunk of the block at ABlock, as much of it as the file holds.
  const std::vector<uint8_t>& Chunk(int64_t ABlock);

  std::unique_ptr<TStream> FStream;
  int64_t FSize;
  // The chunk read last: the small values of one block come from it.
  std::vector<uint8_t> FChunk;
  int64_t FChunkStart = -1;
};

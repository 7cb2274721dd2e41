#pragma once
// A seekable stream of bytes. Read and Write return the count they moved
// (0 for a negative count); Position and Size are 64-bit.
#include <cstdint>

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;

  virtual int32_t Read(void* ABuffer, int32_t ACount) = 0;
  virtual int32_t Write(const void* ABuffer, int32_t ACount) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) = 0;
  virtual int64_t Size();

  int64_t Position() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(int64_t APosition) { Seek(APosition, TSeekOrigin::Beginning); }

  // Like Read and Write, but anything short raises EReadError or EWriteError.
  void ReadBuffer(void* ABuffer, int64_t ACount);
  void WriteBuffer(const void* ABuffer, int64_t ACount);

  // Copies ACount bytes from the source's current position; a count of 0
  // copies the whole source from its first byte. Returns the bytes copied.
  virtual int64_t CopyFrom(TStream& ASource, int64_t ACount);
};

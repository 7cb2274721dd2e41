/*
 * Checks how the memory stream's bytes, size and position change together under writes, reads,
 * seeks and copies. Each test builds its own streams, so no state passes between them. Content
 * looks at the memory block directly instead of reading through the stream, which lets a test
 * check bytes wherever the position stands.
 */
#include "core/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Exceptions.h"

namespace {
std::string Content(TMemoryStream& AStream) {
  return std::string(reinterpret_cast<const char*>(AStream.Memory()), static_cast<size_t>(AStream.Size()));
}
}  // namespace

TEST(MemoryStream, ReadAndWriteMoveThePosition) {
  TMemoryStream Stream;
  EXPECT_EQ(Stream.Write("abcdef", 6), 6);
  EXPECT_EQ(Stream.Position(), 6);
  Stream.SetPosition(4);
  char Buffer[8] = {};
  EXPECT_EQ(Stream.Read(Buffer, 8), 2);
  EXPECT_EQ(std::string(Buffer, 2), "ef");
  EXPECT_EQ(Stream.Read(Buffer, 8), 0);
  EXPECT_EQ(Stream.Read(Buffer, -1), 0);
  EXPECT_EQ(Stream.Write(Buffer, -1), 0);
}

TEST(MemoryStream, WritingPastTheEndLeavesZeroesInTheGap) {
  TMemoryStream Stream;
  Stream.Write("ab", 2);
  // Cuts off the 'b', so that the gap at offsets 1 to 3 must be zeroed and cannot show the old
  // byte again.
  Stream.SetSize(1);
  Stream.SetPosition(4);
  Stream.Write("z", 1);
  EXPECT_EQ(Content(Stream), std::string("a\0\0\0z", 5));
  EXPECT_EQ(Stream.Seek(-1, TSeekOrigin::End), 4);
}

TEST(MemoryStream, CopyFromWithCountZeroCopiesTheWholeSource) {
  TMemoryStream Source;
  Source.Write("0123456789", 10);
  // With a count of 0 this position must be ignored, or only "789" would arrive.
  Source.SetPosition(7);
  TMemoryStream Target;
  EXPECT_EQ(Target.CopyFrom(Source, 0), 10);
  EXPECT_EQ(Content(Target), "0123456789");
  EXPECT_EQ(Source.Position(), 10);

  Source.SetPosition(2);
  TMemoryStream Part;
  EXPECT_EQ(Part.CopyFrom(Source, 3), 3);
  EXPECT_EQ(Content(Part), "234");
}

TEST(MemoryStream, CopyBeyondTheSourceRaisesReadError) {
  TMemoryStream Source;
  Source.Write("abc", 3);
  Source.SetPosition(1);
  TMemoryStream Target;
  // From position 1 just two bytes are left, fewer than the five asked for.
  EXPECT_THROW(Target.CopyFrom(Source, 5), EReadError);
}

TEST(MemoryStream, LoadFromStreamTakesEverythingFromTheFirstByte) {
  TMemoryStream Source;
  Source.Write("content", 7);
  TMemoryStream Target;
  // Longer than the new content, so a tail left behind would show.
  Target.Write("old old old", 11);
  Target.LoadFromStream(Source);
  EXPECT_EQ(Content(Target), "content");
  EXPECT_EQ(Target.Position(), 0);
}

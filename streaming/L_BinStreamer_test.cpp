/*
 * Checks the exact bytes written, the values read back, and how errors and stored positions
 * behave. The tests keep hold of the stream they attach, so they can rewind it or inspect its
 * contents behind the streamer's back. Reading ErrorMessage also resets the error, so the order of
 * the expectations matters.
 */
#include "streaming/L_BinStreamer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the whole content whatever the position, and by size, so zero bytes are kept.
std::string Bytes(TMemoryStream& AStream) {
  return std::string(reinterpret_cast<const char*>(AStream.Memory()), static_cast<size_t>(AStream.Size()));
}

TMemoryStream StreamOf(const std::string& ABytes) {
  TMemoryStream Stream;
  Stream.Write(ABytes.data(), static_cast<int32_t>(ABytes.size()));
  // Writing left the position at the end, where the first read would deliver nothing.
  Stream.SetPosition(0);
  return Stream;
}

// A stream that takes at most a few bytes of each write and reports more.
class TShortWriteStream final : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* ABuffer, int32_t ACount) override {
    // FInner takes the bytes and also answers Seek, so the position shows the real advance while
    // the return value claims all of ACount.
    FInner.Write(ABuffer, ACount < 3 ? ACount : 3);
    return ACount;
  }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override { return FInner.Seek(AOffset, AOrigin); }

 private:
  TMemoryStream FInner;
};

}  // namespace

TEST(BinaryStreamer, FixedSizeValuesAreLittleEndianWithoutGaps) {
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  Streamer.SetStreamInteger(1038);
  Streamer.SetStreamInteger(-1);
  Streamer.SetStreamBoolean(true);
  Streamer.SetStreamInt64(0x0102030405060708);
  Streamer.SetStreamSingle(1.5f);
  Streamer.SetStreamDouble(-2.25);
  Streamer.SetStreamDateTime(45000.5);
  EXPECT_FALSE(Streamer.HasError());
  // 1038 is 0x040E, hence 0E 04 00 00; 1.5f is 0x3FC00000, hence 00 00 C0 3F. The length,
  // 4+4+1+8+4+8+8 = 37, is passed because the literal would otherwise end at its first zero byte.
  EXPECT_EQ(Bytes(Stream), std::string("\x0E\x04\x00\x00"
                                       "\xFF\xFF\xFF\xFF"
                                       "\x01"
                                       "\x08\x07\x06\x05\x04\x03\x02\x01"
                                       "\x00\x00\xC0\x3F"
                                       "\x00\x00\x00\x00\x00\x00\x02\xC0"
                                       "\x00\x00\x00\x00\x10\xF9\xE5\x40",
                                       37));

  Stream.SetPosition(0);
  EXPECT_EQ(Streamer.StreamInteger(), 1038);
  EXPECT_EQ(Streamer.StreamInteger(), -1);
  EXPECT_TRUE(Streamer.StreamBoolean());
  EXPECT_EQ(Streamer.StreamInt64(), 0x0102030405060708);
  EXPECT_EQ(Streamer.StreamSingle(), 1.5f);
  EXPECT_EQ(Streamer.StreamDouble(), -2.25);
  EXPECT_EQ(Streamer.StreamDateTime(), 45000.5);
  EXPECT_FALSE(Streamer.HasError());
}

TEST(BinaryStreamer, AnyNonZeroByteIsTrue) {
  TMemoryStream Stream = StreamOf(std::string("\x02\x00", 2));
  TBinaryStreamer Streamer(&Stream);
  EXPECT_TRUE(Streamer.StreamBoolean());
  EXPECT_FALSE(Streamer.StreamBoolean());
}

TEST(BinaryStreamer, AShortReadIsRecordedAndReadingGoesOn) {
  TMemoryStream Stream = StreamOf(std::string("\x01\x02\x03\x04\x05\x06", 6));
  TBinaryStreamer Streamer(&Stream);
  EXPECT_EQ(Streamer.StreamInteger(), 0x04030201);
  // Only 05 and 06 are left; they fill the low bytes of a value that started as zero.
  EXPECT_EQ(Streamer.StreamInteger(), 0x0605);  // the missing bytes read as zero
  EXPECT_TRUE(Streamer.HasError());
  EXPECT_TRUE(Streamer.ErrorEncountered());
  EXPECT_EQ(Stream.Position(), 6);
  // The position is already at the end, so 0 of 1 byte arrives.
  Streamer.StreamBoolean();  // a later failure replaces the message
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 1 bytes but 0 are read.");
  EXPECT_EQ(Streamer.ErrorMessage(), u"");
  EXPECT_FALSE(Streamer.HasError());
  EXPECT_FALSE(Streamer.ErrorEncountered());
}

TEST(BinaryStreamer, TheFirstMessageStaysUntilReplacedOrCleared) {
  TMemoryStream Stream = StreamOf(std::string("\x01\x02", 2));
  TBinaryStreamer Streamer(&Stream);
  Streamer.StreamInteger();
  // Rewound so that the next read finds a byte and succeeds.
  Stream.SetPosition(0);
  Streamer.StreamBoolean();  // succeeds, clears nothing
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 4 bytes but 2 are read.");
}

TEST(BinaryStreamer, AShortWriteIsJudgedByThePositionsAdvance) {
  TShortWriteStream Stream;
  TBinaryStreamer Streamer(&Stream);
  // The position moves from 0 to 3, so the advance is 3 although Write returned 8.
  Streamer.SetStreamInt64(1);
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 8 bytes but 3 are written.");
  // One byte is under the limit of three, so the advance matches and no new error is recorded.
  Streamer.SetStreamBoolean(true);
  EXPECT_FALSE(Streamer.HasError());
}

TEST(BinaryStreamer, StartStreamingClearsTheErrorAndStoresThePosition) {
  TMemoryStream First = StreamOf("ab");
  TMemoryStream Second = StreamOf("0123456789");
  TBinaryStreamer Streamer(&First);
  // Asks for 4 bytes where "ab" has 2, to leave an error for StartStreaming to clear.
  Streamer.StreamInteger();
  ASSERT_TRUE(Streamer.HasError());
  Second.SetPosition(3);
  Streamer.StartStreaming(&Second);
  EXPECT_FALSE(Streamer.HasError());
  // Moves from 3 to 7; RestorePos then goes back to the 3 stored on attaching.
  Streamer.StreamInteger();
  Streamer.RestorePos();
  EXPECT_EQ(Second.Position(), 3);
  // Moves to 4, which StorePos keeps in place of 3; the integer read goes on to 8 before the
  // return to 4.
  Streamer.StreamBoolean();
  Streamer.StorePos();
  Streamer.StreamInteger();
  Streamer.RestorePos();
  EXPECT_EQ(Second.Position(), 4);
}

TEST(BinaryStreamer, WithoutAStreamPositionsAreLeftAloneAndReadsFail) {
  TBinaryStreamer Streamer;
  // Both calls do nothing without a stream, so neither records an error.
  Streamer.StorePos();
  Streamer.RestorePos();
  EXPECT_FALSE(Streamer.HasError());
  EXPECT_EQ(Streamer.StreamInteger(), 0);
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 4 bytes but 0 are read.");
  // Without a stream the position counts as 0 before and after, giving an advance of 0.
  Streamer.SetStreamInteger(1);
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 4 bytes but 0 are written.");
}

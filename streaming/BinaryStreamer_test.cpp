/*
 * Pins down the byte layout and the error rules of TBinaryStreamer, mostly on memory streams. One
 * group of tests writes values, compares the raw bytes with a string built by hand, rewinds the
 * stream and reads the values back. Another starts from damaged or cut bytes and checks the
 * result, the message and the position where reading stopped. The tests move the stream's position
 * directly, since the streamer keeps no read position of its own apart from the stored one.
 * ErrorMessage clears what it returns, so a later check sees new errors only.
 */
#include "streaming/BinaryStreamer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exceptions.h"

namespace {

// The whole content, wherever the stream is positioned.
std::string Bytes(TMemoryStream& AStream) {
  return std::string(reinterpret_cast<const char*>(AStream.Memory()), static_cast<size_t>(AStream.Size()));
}

// A stream ready to be read from its first byte. A streamer keeps the address of its stream, so
// the result goes into a variable before one is attached.
TMemoryStream StreamOf(const std::string& ABytes) {
  TMemoryStream Stream;
  Stream.Write(ABytes.data(), static_cast<int32_t>(ABytes.size()));
  Stream.SetPosition(0);
  return Stream;
}

// A stream that takes at most a few bytes of each write and reports more.
class TShortWriteStream final : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* ABuffer, int32_t ACount) override {
    FInner.Write(ABuffer, ACount < 3 ? ACount : 3);
    // Claims the full count, so the return value hides the loss and the position alone reveals it.
    return ACount;
  }
  // Answers from the inner stream, whose position has moved by the bytes really kept.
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
  // The sizes add up to 4 + 4 + 1 + 8 + 4 + 8 + 8 = 37, so there is no padding after the single
  // byte of the boolean. 1038 is 0x040E and is stored as 0E 04 00 00.
  EXPECT_EQ(Bytes(Stream), std::string("\x0E\x04\x00\x00"
                                       "\xFF\xFF\xFF\xFF"
                                       "\x01"
                                       "\x08\x07\x06\x05\x04\x03\x02\x01"
                                       "\x00\x00\xC0\x3F"
                                       "\x00\x00\x00\x00\x00\x00\x02\xC0"
                                       "\x00\x00\x00\x00\x10\xF9\xE5\x40",
                                       37));

  // The bytes carry no types, so the reads below repeat the order of the writes.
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
  // Six bytes hold one integer and half of a second.
  TMemoryStream Stream = StreamOf(std::string("\x01\x02\x03\x04\x05\x06", 6));
  TBinaryStreamer Streamer(&Stream);
  EXPECT_EQ(Streamer.StreamInteger(), 0x04030201);
  EXPECT_EQ(Streamer.StreamInteger(), 0x0605);  // the missing bytes read as zero
  EXPECT_TRUE(Streamer.HasError());
  EXPECT_TRUE(Streamer.ErrorEncountered());
  // The two bytes that were there are consumed even though the read failed.
  EXPECT_EQ(Stream.Position(), 6);
  Streamer.StreamBoolean();  // a later failure replaces the message
  // The failed integer had left a message about 4 bytes and 2. This one, about 1 and 0, belongs to
  // the boolean.
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 1 bytes but 0 are read.");
  EXPECT_EQ(Streamer.ErrorMessage(), u"");
  EXPECT_FALSE(Streamer.HasError());
  EXPECT_FALSE(Streamer.ErrorEncountered());
}

TEST(BinaryStreamer, TheFirstMessageStaysUntilReplacedOrCleared) {
  TMemoryStream Stream = StreamOf(std::string("\x01\x02", 2));
  TBinaryStreamer Streamer(&Stream);
  Streamer.StreamInteger();
  // Back at the start, so that the next read has a byte to succeed on.
  Stream.SetPosition(0);
  Streamer.StreamBoolean();  // succeeds, clears nothing
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 4 bytes but 2 are read.");
}

TEST(BinaryStreamer, AShortWriteIsJudgedByThePositionsAdvance) {
  TShortWriteStream Stream;
  TBinaryStreamer Streamer(&Stream);
  // Three of the eight bytes arrive, although the stream reports eight.
  Streamer.SetStreamInt64(1);
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 8 bytes but 3 are written.");
  // One byte is within what the stream accepts, so the write is complete. The message above was
  // cleared by reading it, which leaves HasError to judge this write alone.
  Streamer.SetStreamBoolean(true);
  EXPECT_FALSE(Streamer.HasError());
}

TEST(BinaryStreamer, StartStreamingClearsTheErrorAndStoresThePosition) {
  TMemoryStream First = StreamOf("ab");
  TMemoryStream Second = StreamOf("0123456789");
  TBinaryStreamer Streamer(&First);
  Streamer.StreamInteger();
  ASSERT_TRUE(Streamer.HasError());
  // Attaching stores position 3. The integer then moves the stream to 7, and RestorePos brings it
  // back to 3.
  Second.SetPosition(3);
  Streamer.StartStreaming(&Second);
  EXPECT_FALSE(Streamer.HasError());
  Streamer.StreamInteger();
  Streamer.RestorePos();
  EXPECT_EQ(Second.Position(), 3);
  // The boolean moves the stream from 3 to 4, which StorePos keeps in place of the 3. The integer
  // goes on to 8 before the return to 4.
  Streamer.StreamBoolean();
  Streamer.StorePos();
  Streamer.StreamInteger();
  Streamer.RestorePos();
  EXPECT_EQ(Second.Position(), 4);
}

TEST(BinaryStreamer, WithoutAStreamPositionsAreLeftAloneAndReadsFail) {
  TBinaryStreamer Streamer;
  // Neither call has a stream to ask or move, and neither counts that as an error. Reads and
  // writes do, with a count of 0.
  Streamer.StorePos();
  Streamer.RestorePos();
  EXPECT_FALSE(Streamer.HasError());
  EXPECT_EQ(Streamer.StreamInteger(), 0);
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 4 bytes but 0 are read.");
  Streamer.SetStreamInteger(1);
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 4 bytes but 0 are written.");
}

namespace {

// Turns bytes into spaced pairs of digits, so that a failed comparison can be read.
std::string Hex(const std::string& ABytes) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Result;
  for (const char C : ABytes) {
    if (!Result.empty()) Result += ' ';
    // The cast matters where char is signed: FF would otherwise be -1 and give a negative index.
    Result += Digits[static_cast<unsigned char>(C) >> 4];
    Result += Digits[static_cast<unsigned char>(C) & 15];
  }
  return Result;
}

// Builds the expected integers without the streamer, so that a wrong byte order there cannot
// cancel itself out. 8193 is 0x2001 and gives 01 20 00 00.
std::string Le32(int32_t AValue) {
  std::string Result(4, '\0');
  for (int I = 0; I < 4; ++I) Result[static_cast<size_t>(I)] = static_cast<char>((AValue >> (8 * I)) & 0xFF);
  return Result;
}

}  // namespace

TEST(BinaryStreamerTexts, EncodingsInBothModes) {
  struct Case {
    const char* Name;
    bool Ansi;
    Text Value;
    std::string Bytes;
  };
  // A UTF-16 text has its length, the char size 2 and two bytes a unit, low byte first, so 65E5 is
  // stored as E5 65. The ANSI form goes from the length straight to the bytes. An empty text is
  // four zero bytes in both modes.
  const std::vector<Case> Cases = {
      {"empty UTF-16", false, u"", Le32(0)},
      {"AB UTF-16", false, u"AB", Le32(2) + Le32(2) + std::string("A\0B\0", 4)},
      {"empty ANSI", true, u"", Le32(0)},
      {"AB ANSI", true, u"AB", Le32(2) + "AB"},
      {"beyond Latin-1 UTF-16", false, u"\u65E5", Le32(1) + Le32(2) + "\xE5\x65"},
  };
  for (const Case& C : Cases) {
    TMemoryStream Stream;
    TBinaryStreamer Streamer(&Stream);
    Streamer.SetANSI(C.Ansi);
    Streamer.SetStreamString(C.Value);
    EXPECT_EQ(Hex(Bytes(Stream)), Hex(C.Bytes)) << C.Name;
    Stream.SetPosition(0);
    EXPECT_EQ(Streamer.StreamString(), C.Value) << C.Name;
    // The reader takes exactly what the writer wrote. For an empty text this means that it does
    // not look for a char size.
    EXPECT_EQ(Stream.Position(), Stream.Size()) << C.Name;
    EXPECT_FALSE(Streamer.HasError()) << C.Name;
  }
}

TEST(BinaryStreamerTexts, AnsiModeNarrowsToQuestionMarksSilently) {
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  Streamer.SetANSI(true);
  // 65E5 does not fit in a byte and becomes "?", while 00FF is kept as FF. The length stays 3.
  Streamer.SetStreamString(u"a\u65E5\u00FF");
  EXPECT_FALSE(Streamer.HasError());
  EXPECT_EQ(Hex(Bytes(Stream)), Hex(Le32(3) + "a?\xFF"));
  std::string Narrow;
  // 0100 is the first value that does not fit and 00FF, below, the last that does. NarrowString
  // reports the loss that the streamer passes over.
  EXPECT_FALSE(NarrowString(u"a\u0100", Narrow));
  EXPECT_EQ(Narrow, "a?");
  EXPECT_TRUE(NarrowString(u"\u00FF", Narrow));
}

TEST(BinaryStreamerTexts, ReadingRefusesWhatIsMalformed) {
  struct Case {
    const char* Name;
    bool Ansi;
    std::string Bytes;
    Text Message;
    int64_t PositionAfter;
    size_t LengthRead;
  };
  // Enough bytes for the longest text allowed, so the first row succeeds and the rows with 8193
  // fail on the length itself, not on missing data.
  const std::string Units8192(8192 * 2, 'x');
  // The position tells how far a read got: 4 when the length is refused, 8 when the char size has
  // been read as well. A negative length stops at 8 in UTF-16 mode but at 4 in ANSI mode, which
  // has no char size. The short rows use up what is there and still return three units.
  const std::vector<Case> Cases = {
      {"8192 units", false, Le32(8192) + Le32(2) + Units8192, u"", 8 + 8192 * 2, 8192},
      {"8193 units", false, Le32(8193) + Le32(2) + Units8192, u"Stringlength 8193 exceeds max of 8192.", 4, 0},
      {"8193 bytes", true, Le32(8193) + Units8192, u"Stringlength 8193 exceeds max of 8192.", 4, 0},
      {"char size 1", false, Le32(2) + Le32(1) + "AB", u"Unexpected char size", 8, 0},
      {"negative UTF-16", false, Le32(-3) + Le32(2) + "xxxx", u"Expected -6 bytes but 0 are read.", 8, 0},
      {"negative ANSI", true, Le32(-3) + "xxxx", u"Expected -3 bytes but 0 are read.", 4, 0},
      {"short UTF-16", false, Le32(3) + Le32(2) + std::string("A\0", 2), u"Expected 6 bytes but 2 are read.", 10, 3},
      {"short ANSI", true, Le32(3) + "A", u"Expected 3 bytes but 1 are read.", 5, 3},
  };
  for (const Case& C : Cases) {
    TMemoryStream Stream = StreamOf(C.Bytes);
    TBinaryStreamer Streamer(&Stream);
    Streamer.SetANSI(C.Ansi);
    const Text Result = Streamer.StreamString();
    EXPECT_EQ(Result.size(), C.LengthRead) << C.Name;
    EXPECT_EQ(Stream.Position(), C.PositionAfter) << C.Name;
    // Also checks the row that succeeds, where no error gives an empty message.
    EXPECT_EQ(Streamer.ErrorMessage(), C.Message) << C.Name;
  }
}

TEST(BinaryStreamerTexts, AShortTextKeepsItsLengthWithZerosForTheUnreadPart) {
  TMemoryStream Stream = StreamOf(Le32(3) + Le32(2) + std::string("A\0", 2));
  TBinaryStreamer Streamer(&Stream);
  // The length is passed because the expected text contains zero units.
  EXPECT_EQ(Streamer.StreamString(), Text(u"A\0\0", 3));
}

TEST(BinaryStreamerTexts, WritersApplyNoLengthLimit) {
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  Streamer.SetStreamString(Text(9000, u'z'));
  // Four bytes of length, four of char size and 9000 units of two bytes.
  EXPECT_EQ(Stream.Size(), 8 + 18000);
  Stream.SetPosition(0);
  // The same text is above the reader's limit of 8192, so it cannot be read back.
  EXPECT_EQ(Streamer.StreamString(), u"");
  EXPECT_EQ(Streamer.ErrorMessage(), u"Stringlength 9000 exceeds max of 8192.");
}

TEST(BinaryStreamerTexts, SetAnsiClearsTheError) {
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  // The stream is empty, so this read is sure to record an error.
  Streamer.StreamInteger();
  ASSERT_TRUE(Streamer.HasError());
  Streamer.SetANSI(true);
  EXPECT_FALSE(Streamer.HasError());
}

TEST(BinaryStreamerHeaders, AnAnsiHeaderIsReadInUtf16Mode) {
  TMemoryStream Stream;
  TBinaryStreamer Writer(&Stream);
  Writer.SetANSI(true);
  Writer.WriteHeader(u"X", 7);
  Stream.SetPosition(0);
  TBinaryStreamer Reader(&Stream);
  int32_t Version = 0;
  // The first attempt, in UTF-16 form, fails and records an error. The ANSI attempt then matches,
  // and HasError below shows that nothing of the first one is left.
  EXPECT_TRUE(Reader.ReadHeader(u"X", Version));
  EXPECT_EQ(Version, 7);
  EXPECT_FALSE(Reader.HasError());
  // Still in UTF-16 mode: a text written that way reads back.
  TMemoryStream Other;
  TBinaryStreamer Utf16(&Other);
  Utf16.SetStreamString(u"AB");
  Other.SetPosition(0);
  Reader.StartStreaming(&Other);
  EXPECT_EQ(Reader.StreamString(), u"AB");
}

TEST(BinaryStreamerHeaders, AMismatchGoesBackToTheHeadersStart) {
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  // Puts the header at position 4, so that going back to the header can be told from going back to
  // the start of the stream.
  Streamer.SetStreamInteger(99);
  Streamer.WriteHeader(u"DBID", 3);
  Stream.SetPosition(0);
  Streamer.StreamInteger();
  int32_t Version = 0;
  EXPECT_FALSE(Streamer.ReadHeader(u"OTHER", Version));
  EXPECT_EQ(Version, -1);
  EXPECT_EQ(Stream.Position(), 4);
  // The UTF-16 header read as ANSI: a count of 4, then its first four bytes.
  EXPECT_EQ(Streamer.ErrorMessage(), Text(u"Expected header \"OTHER\" but found \"\x02\0\0\0\".", 41));
  // The header's start replaced any position stored before.
  Stream.SetPosition(20);
  Streamer.RestorePos();
  EXPECT_EQ(Stream.Position(), 4);
  // The failed attempt used nothing up: the same header is accepted once the right identifier is
  // asked for.
  EXPECT_TRUE(Streamer.ReadHeader(u"DBID", Version));
  EXPECT_EQ(Version, 3);
}

TEST(BinaryStreamerLists, WriteAndAppendOnRead) {
  for (const bool Ansi : {false, true}) {
    TMemoryStream Stream;
    TBinaryStreamer Streamer(&Stream);
    Streamer.SetANSI(Ansi);
    TStringList Source;
    // The 5 is an object value beside the text; it is not written.
    Source.AddObject(u"one", 5);
    Source.Add(u"");
    Source.Add(u"three");
    Streamer.WriteStrings(Source);
    Stream.SetPosition(0);
    TStringList Target;
    Target.Add(u"kept");
    Streamer.ReadStrings(Target);
    // One item from before and three read. The empty text in the middle counts as an item and does
    // not end the list.
    ASSERT_EQ(Target.Count(), 4);
    EXPECT_EQ(Target.Strings(0), u"kept");
    EXPECT_EQ(Target.Strings(1), u"one");
    EXPECT_EQ(Target.Objects(1), 0);  // only the texts travel
    EXPECT_EQ(Target.Strings(3), u"three");
    EXPECT_FALSE(Streamer.HasError());
  }
}

TEST(BinaryStreamerLists, ACorruptCountStopsAtTheStreamsEndWithTheReadsError) {
  // The count promises two billion texts, but the stream holds one: 4 bytes of count, then 4 + 4 +
  // 2 for "A".
  TMemoryStream Stream = StreamOf(Le32(2000000000) + Le32(1) + Le32(2) + std::string("A\0", 2));
  TBinaryStreamer Streamer(&Stream);
  TStringList Target;
  Streamer.ReadStrings(Target);
  EXPECT_EQ(Target.Count(), 1);
  EXPECT_EQ(Target.Strings(0), u"A");
  // The message comes from the length of the second text, which was looked for at the end of the
  // stream.
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 4 bytes but 0 are read.");
  // Negative and zero counts read nothing more.
  TMemoryStream Negative = StreamOf(Le32(-1) + Le32(0));
  Streamer.StartStreaming(&Negative);
  Streamer.ReadStrings(Target);
  // Only the count was read; the zero behind it is still there.
  EXPECT_EQ(Negative.Position(), 4);
}

TEST(BinaryStreamerBlobs, TheLargestBlobTravelsAndOneByteMoreIsRefused) {
  TMemoryStream Source;
  Source.SetSize(MaxBlobSize);
  Source.SetPosition(12345);  // written from its first byte all the same
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  Streamer.WriteBlob(Source);
  // The size field of four bytes and the 50000000 bytes of the blob.
  EXPECT_EQ(Stream.Size(), 4 + int64_t{MaxBlobSize});
  EXPECT_EQ(Source.Position(), Source.Size());
  Stream.SetPosition(0);
  const auto Blob = Streamer.ReadBlob();
  EXPECT_FALSE(Streamer.HasError());
  EXPECT_EQ(Blob->Size(), MaxBlobSize);
  EXPECT_EQ(Blob->Position(), Blob->Size());

  Source.SetSize(int64_t{MaxBlobSize} + 1);
  // Kept to show further down that the refusal comes before the size field is written.
  const int64_t Before = Stream.Size();
  try {
    Streamer.WriteBlob(Source);
    // Reached only when nothing was raised.
    FAIL();
  } catch (const EStreamError& Error) {
    EXPECT_EQ(Error.Message(), u"Blob size 50000001 exceeds max of 50000000.");
  }
  EXPECT_EQ(Stream.Size(), Before);
}

TEST(BinaryStreamerBlobs, BadSizesGiveAnEmptyStreamAndAMessage) {
  struct Case {
    const char* Name;
    std::string Bytes;
    Text Message;
  };
  // In the last row both the limit and the remaining bytes are exceeded. The remaining bytes are
  // checked later, so that message is the one left.
  const std::vector<Case> Cases = {
      {"negative", Le32(-1) + "xxxx", u"Negative BLOB size found."},
      {"larger than the rest", Le32(5) + "xxxx", u"Stream too small for expected data."},
      {"above the limit, stream too short", Le32(MaxBlobSize + 1) + "xx", u"Stream too small for expected data."},
  };
  for (const Case& C : Cases) {
    TMemoryStream Stream = StreamOf(C.Bytes);
    TBinaryStreamer Streamer(&Stream);
    EXPECT_EQ(Streamer.ReadBlob()->Size(), 0) << C.Name;
    // The size is consumed, and the bytes behind it are left where they are.
    EXPECT_EQ(Stream.Position(), 4) << C.Name;
    EXPECT_EQ(Streamer.ErrorMessage(), C.Message) << C.Name;
  }
  TMemoryStream Large;
  Large.Write(Le32(MaxBlobSize + 1).data(), 4);
  // Growing the stream gives it all 50000001 bytes that the size announces, so the limit is the
  // one check that fails.
  Large.SetSize(4 + int64_t{MaxBlobSize} + 1);
  Large.SetPosition(0);
  TBinaryStreamer Streamer(&Large);
  EXPECT_EQ(Streamer.ReadBlob()->Size(), 0);
  EXPECT_EQ(Streamer.ErrorMessage(), u"Blob size 50000001 exceeds max of 50000000.");
}

TEST(BinaryStreamerBlobs, AnEarlierErrorReadsNothing) {
  TMemoryStream Stream = StreamOf(Le32(2) + "ab");
  TBinaryStreamer Streamer(&Stream);
  // One past the six bytes of the stream, so the integer finds nothing and records an error.
  Stream.SetPosition(7);
  Streamer.StreamInteger();
  // A complete blob now lies ahead. It stays unread because of the error, and the position stays
  // at 0.
  Stream.SetPosition(0);
  EXPECT_EQ(Streamer.ReadBlob()->Size(), 0);
  EXPECT_EQ(Stream.Position(), 0);
}

TEST(BinaryStreamerEndMarker, BothModes) {
  for (const bool Ansi : {false, true}) {
    TMemoryStream Stream;
    TBinaryStreamer Streamer(&Stream);
    Streamer.SetANSI(Ansi);
    Streamer.WriteEndOfStream();
    EXPECT_EQ(Hex(Bytes(Stream)), Ansi ? "0D 0A" : Hex(Le32(2) + Le32(2) + std::string("\r\0\n\0", 4)));
    Stream.SetPosition(0);
    EXPECT_TRUE(Streamer.ReadEndOfStream());
    // An earlier failure turns a marker in place into false; the error stays.
    Streamer.StreamInteger();
    Stream.SetPosition(0);
    EXPECT_FALSE(Streamer.ReadEndOfStream());
    // The marker is read even though the answer is false.
    EXPECT_EQ(Stream.Position(), Stream.Size());
    EXPECT_TRUE(Streamer.HasError());
  }
  // Half of the marker: too short to count, but not recorded as an error either.
  TMemoryStream Cut = StreamOf("\r");
  TBinaryStreamer Streamer(&Cut);
  Streamer.SetANSI(true);
  EXPECT_FALSE(Streamer.ReadEndOfStream());
  EXPECT_FALSE(Streamer.HasError());
}

TEST(BinaryStreamerGeneric, TriviallyCopyableValuesAsTheirBytes) {
  // Two 16-bit members make four bytes without padding, the count that the message at the end
  // names.
  struct TPoint {
    int16_t X, Y;
  };
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  Streamer.WriteGenericToStream(TPoint{3, -4});
  Stream.SetPosition(0);
  TPoint Point{};
  EXPECT_TRUE(Streamer.ReadGenericFromStream(Point));
  EXPECT_EQ(Point.Y, -4);
  EXPECT_FALSE(Streamer.ReadGenericFromStream(Point));
  // The target is zeroed before the read, so the 3 from the first read does not remain.
  EXPECT_EQ(Point.X, 0);
  EXPECT_EQ(Streamer.ErrorMessage(), u"Expected 4 bytes but 0 are read.");
}

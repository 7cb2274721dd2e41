// A file written by the streamer, checked in as bytes: both targets must
// read it to the same values and write those values back to the same bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/OwnProcess.h"
#include "streaming/BinaryStreamer.h"
#include "tests/support/TestFiles.h"

namespace {

// The values of one fixture. EndMarker notes whether the marker was found on reading; Write puts
// the marker out without looking at it.
struct TSample {
  int32_t Version = 0;
  int32_t HeaderVersion = 0;
  Text Wide1, Wide2, Narrow1, Narrow2;
  TStringList WideList, NarrowList;
  std::string Blob;
  bool EndMarker = false;
};

TSample Expected() {
  TSample Sample;
  Sample.Version = 1038;
  Sample.HeaderVersion = 3;
  Sample.Wide1 = u"Harbour";
  // One unit that would fit in a byte and one that would not, so both bytes of a unit are covered.
  Sample.Wide2 = u"\u00C4\u65E5";
  Sample.Narrow1 = u"Harbour ANSI";
  Sample.Narrow2 = u"\u00C4";  // the byte C4, read back through the ANSI code page
  Sample.WideList.SetText(u"one\ntwo");
  // The final line break ends "bc" and does not start a third line.
  Sample.NarrowList.SetText(u"a\nbc\n");
  // The length is given because the first byte is zero.
  Sample.Blob = std::string("\x00\x01\xFE\xFF\x7F", 5);
  Sample.EndMarker = true;
  return Sample;
}

// The order of these calls is the layout of the fixture. Read has to make the matching calls in
// the same order, with SetANSI at the same place.
void Write(TBinaryStreamer& AStreamer, const TSample& ASample) {
  AStreamer.SetStreamInteger(ASample.Version);
  AStreamer.WriteHeader(u"KALVENTRA", ASample.HeaderVersion);
  AStreamer.SetStreamString(ASample.Wide1);
  AStreamer.SetStreamString(ASample.Wide2);
  AStreamer.WriteStrings(ASample.WideList);
  AStreamer.SetANSI(true);
  AStreamer.SetStreamString(ASample.Narrow1);
  AStreamer.SetStreamString(ASample.Narrow2);
  AStreamer.WriteStrings(ASample.NarrowList);
  TMemoryStream Blob;
  Blob.Write(ASample.Blob.data(), static_cast<int32_t>(ASample.Blob.size()));
  // The position of Blob is at its end after the Write above; WriteBlob starts from the first byte
  // anyway.
  AStreamer.WriteBlob(Blob);
  AStreamer.WriteEndOfStream();
}

TSample Read(TBinaryStreamer& AStreamer) {
  TSample Sample;
  Sample.Version = AStreamer.StreamInteger();
  EXPECT_TRUE(AStreamer.ReadHeader(u"KALVENTRA", Sample.HeaderVersion));
  Sample.Wide1 = AStreamer.StreamString();
  Sample.Wide2 = AStreamer.StreamString();
  AStreamer.ReadStrings(Sample.WideList);
  // This also clears the recorded error, so the end marker speaks for the reads from here on. The
  // values before it are compared one by one in the test.
  AStreamer.SetANSI(true);
  Sample.Narrow1 = AStreamer.StreamString();
  Sample.Narrow2 = AStreamer.StreamString();
  AStreamer.ReadStrings(Sample.NarrowList);
  const auto Blob = AStreamer.ReadBlob();
  // The bytes are taken from the start of the memory, since ReadBlob leaves the position at the
  // end.
  Sample.Blob.assign(reinterpret_cast<const char*>(Blob->Memory()), static_cast<size_t>(Blob->Size()));
  Sample.EndMarker = AStreamer.ReadEndOfStream();
  return Sample;
}

// Found beside the test program, so the current directory of the run does not matter.
std::string Fixture() {
  const auto Self = testing_support::ToPath(platform::ExecutablePath());
  return testing_support::ReadFileBytes(Self.parent_path() / "testdata" / "streamer-interop.bin");
}

std::string Content(TMemoryStream& AStream) {
  return std::string(reinterpret_cast<const char*>(AStream.Memory()), static_cast<size_t>(AStream.Size()));
}

}  // namespace

TEST(BinaryStreamerInterop, WritingTheSampleGivesTheCheckedInBytes) {
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  Write(Streamer, Expected());
  EXPECT_FALSE(Streamer.HasError());
  EXPECT_EQ(Content(Stream), Fixture());
}

TEST(BinaryStreamerInterop, TheCheckedInBytesReadBackAndWriteBackIdentically) {
  const std::string Bytes = Fixture();
  TMemoryStream Stream;
  Stream.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  // Writing left the position at the end; the reader starts wherever the stream stands.
  Stream.SetPosition(0);
  TBinaryStreamer Reader(&Stream);
  const TSample Sample = Read(Reader);
  const TSample Want = Expected();
  EXPECT_EQ(Sample.Version, Want.Version);
  EXPECT_EQ(Sample.HeaderVersion, Want.HeaderVersion);
  EXPECT_EQ(Sample.Wide1, Want.Wide1);
  EXPECT_EQ(Sample.Wide2, Want.Wide2);
  EXPECT_EQ(Sample.Narrow1, Want.Narrow1);
  EXPECT_EQ(Sample.Narrow2, Want.Narrow2);
  // Asserted, because the line after it needs a second item to exist.
  ASSERT_EQ(Sample.WideList.Count(), 2);
  EXPECT_EQ(Sample.WideList.Strings(1), u"two");
  ASSERT_EQ(Sample.NarrowList.Count(), 2);
  EXPECT_EQ(Sample.NarrowList.Strings(1), u"bc");
  EXPECT_EQ(Sample.Blob, Want.Blob);
  EXPECT_TRUE(Sample.EndMarker);
  // The reads used up the fixture to its last byte.
  EXPECT_EQ(Stream.Position(), Stream.Size());

  TMemoryStream Again;
  TBinaryStreamer Writer(&Again);
  // Writes what was read, not the expected sample. Narrow2 must therefore have come back as a unit
  // of at most 255, or it would be written as "?".
  Write(Writer, Sample);
  EXPECT_EQ(Content(Again), Bytes);
}

/*
 * Runs the dump in the test's own process and builds the table its tests share. Dump captures the
 * exit code and both output streams of one run, and JsonRecords uses it to get the records of a
 * table as JSON lines. WriteEveryTypeTable encodes two records by hand and writes them with their
 * blob file, wrapping the picture with StoredGraphic. The bytes of each record must follow the
 * field list given to BuildParadoxTable.
 */
#include "tools/PdxDumpTestTable.h"

#include <sstream>
#include <vector>

#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"
#include "tools/PdxDumpRun.h"

namespace testing_support {

TRun Dump(const std::vector<Text>& AArguments) {
  std::ostringstream Out, Err;
  const int Code = RunPdxDump(AArguments, Out, Err);
  return {Code, Out.str(), Err.str()};
}

std::vector<std::string> JsonRecords(const Text& ATable) {
  // Neither the code nor the error text of this run is looked at, so a dump that fails shows up as
  // missing records.
  std::istringstream Lines(Dump({u"--json", ATable}).Out);
  std::vector<std::string> Records;
  std::string Line;
  std::getline(Lines, Line);  // the header
  while (std::getline(Lines, Line)) Records.push_back(Line);
  return Records;
}

std::string StoredGraphic(const std::string& AImage) {
  const auto Length = static_cast<uint32_t>(AImage.size());
  std::string Stored("\x01\x00\x00\x01", 4);
  // The length goes in lowest byte first: the picture of 5,000 bytes used below, 0x1388, is stored
  // as 88 13 00 00.
  for (int Shift = 0; Shift < 32; Shift += 8) Stored += static_cast<char>(Length >> Shift & 0xFF);
  return Stored + AImage;
}

std::string WriteEveryTypeTable(const std::filesystem::path& AFolder) {
  const std::string Memo = "a memo longer than its leader, in code page 850: M\x81ller";
  const std::string Binary("\x00\x01\xFE\xFF", 4);
  const std::string Picture = StoredGraphic("BM" + std::string(4998, '\x89'));
  std::vector<std::string> References;
  const std::string Blobs = BuildBlobFile({Memo, Binary, "{\\rtf formatted}", "OLE bytes", Picture}, References);
  // The time 3723004 is 01:02:03.004 in milliseconds, and 45296000 within the timestamp is
  // 12:34:56. The BCD field is 1 + 14 + 2 = 17 bytes and reads as 12.34.
  const std::string First =
      EncodeAlpha("a,\"b\"", 8) + EncodeShort(-5) + EncodeLong(70000) + EncodeNumber(2.5) + EncodeNumber(-12.5) +
      EncodeLong(730120) + EncodeLong(3723004) + EncodeNumber(730120.0 * 86400000 + 45296000) + "\x81" +
      EncodeLong(9) + std::string("\xC2", 1) + std::string(14, '\0') + std::string("\x12\x34", 2) +
      EncodeBlobField(Memo, References[0], 5) + EncodeBlobField(Binary, References[1], 0) +
      EncodeBlobField("", References[2], 0) + EncodeBlobField("", References[3], 0) +
      EncodeBlobField(Picture, References[4], 0);
  // Texts in code page 850; a memo the leader holds whole; dates before year 1.
  std::string Reference(10, '\0');
  // The length of "abc"; the leader has room for 5 bytes, so no blob is needed.
  Reference[4] = 3;
  // The first 22 zero bytes blank S, L, N and Cur (2 + 4 + 8 + 8), the later 22 blank B, A and BCD
  // (1 + 4 + 17).
  const std::string Second = EncodeAlpha("\x9B\x81", 8) + std::string(22, '\0') + EncodeLong(0) +
                             std::string(4, '\0') + EncodeNumber(0) + std::string(22, '\0') +
                             EncodeBlobField("abc", Reference, 5);
  TTableLayout Layout;
  Layout.CodePage = 850;
  WriteFileBytes(AFolder / "t.db",
                 BuildParadoxTable({{1, 8, "Name"}, {3, 2, "S"}, {4, 4, "L"}, {6, 8, "N"}, {5, 8, "Cur"},
                                    {2, 4, "D"}, {20, 4, "T"}, {21, 8, "TS"}, {9, 1, "B"}, {22, 4, "A"},
                                    {23, 2, "BCD"}, {12, 15, "Memo\x81"}, {13, 10, "Bin"}, {14, 10, "Fmt"},
                                    {15, 10, "Ole"}, {16, 10, "Pic"}},
                                   {First, Second}, Layout));
  WriteFileBytes(AFolder / "T.MB", Blobs);
  return Blobs;
}

}  // namespace testing_support

/*
 * Runs the dump in-process and compares its exit code, output and messages with expected text. The
 * fixture writes a two-record table with a field of each kind, and its blob file, into its own
 * folder before each test. Tests may therefore delete or damage T.MB without affecting one
 * another. The expected CSV records are shared constants, so a change to the table the fixture
 * writes has to be matched there and in the JSON text.
 */
#include "tools/PdxDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/AnsiCodePage.h"
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"
#include "tools/PdxDumpTestTable.h"

using namespace testing_support;

namespace {

// Lines of AText that hold AWhat.
size_t LinesWith(const std::string& AText, const std::string& AWhat) {
  // Adds one for a line that holds AWhat, however often it occurs in that line.
  size_t Count = 0;
  std::istringstream Lines(AText);
  for (std::string Line; std::getline(Lines, Line);) Count += Line.find(AWhat) != std::string::npos;
  return Count;
}

std::string Repeat(const std::string& AText, size_t ACount) {
  std::string Result;
  for (size_t I = 0; I < ACount; ++I) Result += AText;
  return Result;
}

// The bytes C3 BC are the UTF-8 form of the u-umlaut. The comma in the text is what makes the CSV
// cell quoted.
const std::string Utf8Memo = "a memo longer than its leader, in code page 850: M\xC3\xBCller";
// The last cell is the picture: 2 bytes "BM" and 4998 bytes of 0x89, so 5000 bytes or 10000 hex
// digits. The damaged-file test cuts off that many characters plus the line end, so the picture
// has to stay last.
const std::string FirstCsv =
    "\"a,\"\"b\"\"\",-5,70000,2.5,-12.5,2000-01-01,01:02:03.004,2000-01-01T12:34:56,true,9,12.34,\"" + Utf8Memo +
    "\",0001feff,7b5c72746620666f726d61747465647d,4f4c45206279746573,424d" + Repeat("89", 4998) + "\r\n";
// Code page 850 texts, dates before year 1, a memo its leader holds whole.
const std::string SecondCsv = "\xC3\xB8\xC3\xBC,,,,,day:0,,ms:0,,,,abc,,,,\r\n";

}  // namespace

class PdxDumpTest : public ::testing::Test {
 protected:
  // Keeps the blob file's bytes, from which a test can write a damaged copy back.
  void SetUp() override { Blobs = WriteEveryTypeTable(Folder.Path()); }

  TTempFolder Folder;
  std::string Blobs;
};

TEST_F(PdxDumpTest, CsvByDefault) {
  const TRun R = Dump({Folder / u"t.db"});
  EXPECT_EQ(R.Code, 0);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.Out, "Name,S,L,N,Cur,D,T,TS,B,A,BCD,Memo\xC3\xBC,Bin,Fmt,Ole,Pic\r\n" + FirstCsv + SecondCsv);
}

// The field sizes add up to the record size: 8+2+4+8+8+4+4+8+1+4+17+15+10+10+10+10 = 123. Adding a
// field to the table means changing both. Blank fields are null here, where CSV has empty cells.
TEST_F(PdxDumpTest, JsonLines) {
  const TRun R = Dump({u"--json", Folder / u"t.db"});
  EXPECT_EQ(R.Code, 0);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.Out,
            "{\"recordSize\":123,\"headerSize\":2048,\"fileType\":0,\"fileVersion\":12,\"blockKib\":2,"
            "\"blocks\":1,\"records\":2,\"codePage\":850,\"textCodePage\":850,\"fields\":["
            "{\"name\":\"Name\",\"type\":1,\"typeName\":\"Alpha\",\"size\":8},"
            "{\"name\":\"S\",\"type\":3,\"typeName\":\"Short\",\"size\":2},"
            "{\"name\":\"L\",\"type\":4,\"typeName\":\"Long\",\"size\":4},"
            "{\"name\":\"N\",\"type\":6,\"typeName\":\"Number\",\"size\":8},"
            "{\"name\":\"Cur\",\"type\":5,\"typeName\":\"Currency\",\"size\":8},"
            "{\"name\":\"D\",\"type\":2,\"typeName\":\"Date\",\"size\":4},"
            "{\"name\":\"T\",\"type\":20,\"typeName\":\"Time\",\"size\":4},"
            "{\"name\":\"TS\",\"type\":21,\"typeName\":\"Timestamp\",\"size\":8},"
            "{\"name\":\"B\",\"type\":9,\"typeName\":\"Logical\",\"size\":1},"
            "{\"name\":\"A\",\"type\":22,\"typeName\":\"AutoInc\",\"size\":4},"
            "{\"name\":\"BCD\",\"type\":23,\"typeName\":\"BCD\",\"size\":17,\"decimals\":2},"
            "{\"name\":\"Memo\xC3\xBC\",\"type\":12,\"typeName\":\"MemoBlob\",\"size\":15},"
            "{\"name\":\"Bin\",\"type\":13,\"typeName\":\"BLOb\",\"size\":10},"
            "{\"name\":\"Fmt\",\"type\":14,\"typeName\":\"FormattedBlob\",\"size\":10},"
            "{\"name\":\"Ole\",\"type\":15,\"typeName\":\"OLE\",\"size\":10},"
            "{\"name\":\"Pic\",\"type\":16,\"typeName\":\"Graphic\",\"size\":10}]}\n"
            "[\"a,\\\"b\\\"\",-5,70000,2.5,-12.5,\"2000-01-01\",\"01:02:03.004\",\"2000-01-01T12:34:56\",true,9,12.34,"
            "\"" + Utf8Memo + "\",\"0001feff\",\"7b5c72746620666f726d61747465647d\",\"4f4c45206279746573\",\"424d" +
                Repeat("89", 4998) + "\"]\n"
            "[\"\xC3\xB8\xC3\xBC\",null,null,null,null,\"day:0\",null,\"ms:0\",null,null,null,\"abc\",null,null,null,null]\n");
}

TEST_F(PdxDumpTest, ACodePageGivenOverridesTheHeaders) {
  const TRun R = Dump({u"--codepage", u"1251", Folder / u"t.db"});
  EXPECT_EQ(R.Code, 0);
  // 0x9B 0x81 is "›Ѓ" in code page 1251.
  EXPECT_NE(R.Out.find("\r\n\xE2\x80\xBA\xD0\x83,"), std::string::npos);
  // Three ways to fail: 12 passes the digit and range checks and is refused for want of a
  // conversion, "x" is not a number, and the last call has no value after the option.
  EXPECT_EQ(Dump({u"--codepage", u"12", Folder / u"t.db"}).Code, 2);
  EXPECT_EQ(Dump({u"--codepage", u"x", Folder / u"t.db"}).Code, 2);
  EXPECT_EQ(Dump({Folder / u"t.db", u"--codepage"}).Code, 2);
}

// The expected text goes through the system's own ANSI conversion instead of being spelled out, so
// the test holds whichever ANSI code page the machine uses.
TEST_F(PdxDumpTest, AHeaderThatNamesNoCodePageKeepsTheAnsiCodePage) {
  WriteFileBytes(Folder.Path() / "ansi.db", BuildParadoxTable({{1, 8, "Name"}}, {EncodeAlpha("\xE9t\xE9", 8)}));
  const TRun R = Dump({Folder / u"ansi.db"});
  EXPECT_EQ(R.Code, 0);
  EXPECT_EQ(R.Out, "Name\r\n" + TextToUtf8(platform::AnsiToText("\xE9t\xE9")) + "\r\n");
}

// Five messages for record 1: Memo, Bin, Fmt, Ole and Pic. Record 2 adds none, as its memo fits in
// the record and its other blobs are blank.
TEST_F(PdxDumpTest, WithoutItsBlobFileEveryOtherValueStillComesOut) {
  std::filesystem::remove(Folder.Path() / "T.MB");
  const TRun R = Dump({Folder / u"t.db"});
  EXPECT_EQ(R.Code, 1);
  EXPECT_EQ(R.Out, "Name,S,L,N,Cur,D,T,TS,B,A,BCD,Memo\xC3\xBC,Bin,Fmt,Ole,Pic\r\n"
                   "\"a,\"\"b\"\"\",-5,70000,2.5,-12.5,2000-01-01,01:02:03.004,2000-01-01T12:34:56,true,9,12.34,,,,,\r\n" +
                       SecondCsv);
  // One message a value, naming its record, its field and the file.
  EXPECT_EQ(LinesWith(R.Err, "record 1, field "), 5u) << R.Err;
  // The messages spell the name after the given path, t.db, although the file removed was T.MB.
  EXPECT_EQ(LinesWith(R.Err, "t.MB"), 5u) << R.Err;
  EXPECT_EQ(LinesWith(R.Err, "record 1, field Memo\xC3\xBC: no blob file"), 1u) << R.Err;
}

// The picture's block starts 8192 bytes before the end of the file. Cutting 4000 leaves 4192 bytes
// of it, fewer than the 5000 of the image, while the blobs stored ahead of it stay whole.
TEST_F(PdxDumpTest, ADamagedBlobFileSpoilsOnlyTheValuesItCannotGive) {
  // Cut in the middle of the picture's block.
  WriteFileBytes(Folder.Path() / "T.MB", Blobs.substr(0, Blobs.size() - 4000));
  TRun R = Dump({Folder / u"t.db"});
  EXPECT_EQ(R.Code, 1);
  // Everything up to the picture's cell must follow directly after the header line, whose end is
  // the first "\r\n"; the 2 skips those two characters.
  EXPECT_EQ(R.Out.find(FirstCsv.substr(0, FirstCsv.size() - 10000 - 2)), R.Out.find("\r\n") + 2) << R.Out;
  EXPECT_EQ(LinesWith(R.Err, "PdxDump: record 1, field Pic: Damaged blob file"), 1u) << R.Err;
  EXPECT_EQ(LinesWith(R.Err, "PdxDump:"), 1u) << R.Err;

  // A block that holds another length than the record says.
  std::string Claims = Blobs;
  // Overwrites the block's four length bytes, at offset 3, with 2147483647 in little-endian order.
  // The file keeps its size, so only the comparison of lengths can expose the damage.
  Claims.replace(Claims.size() - 8192 + 3, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  WriteFileBytes(Folder.Path() / "T.MB", Claims);
  R = Dump({u"--json", Folder / u"t.db"});
  EXPECT_EQ(R.Code, 1);
  EXPECT_EQ(LinesWith(R.Err, "PdxDump: record 1, field Pic: Damaged blob file"), 1u) << R.Err;
  EXPECT_NE(R.Out.find("\"4f4c45206279746573\",null]"), std::string::npos);
}

// The blob file is deleted first, so exit code 0 without a message shows that it was not looked
// for.
TEST_F(PdxDumpTest, NoBlobsShowsWhatTheRecordKeeps) {
  std::filesystem::remove(Folder.Path() / "T.MB");
  const TRun R = Dump({u"--no-blobs", Folder / u"t.db"});
  EXPECT_EQ(R.Code, 0);
  EXPECT_EQ(R.Err, "");
  std::istringstream Lines(R.Out);
  std::string Line;
  // Reads two lines and keeps the second: the field names are passed over, record 1 is checked.
  std::getline(Lines, Line);
  std::getline(Lines, Line);
  // A memo field of 15 bytes holds 5 bytes of text before its 10-byte reference, hence "a mem".
  // The Bin field is just those 10 bytes, shown as 20 hex digits.
  EXPECT_NE(Line.find(",12.34,a mem,01100000040000000200,"), std::string::npos) << Line.substr(0, 200);
}

TEST_F(PdxDumpTest, UsageErrorsAndUnreadableTablesExitWithTwo) {
  std::string Negative = BuildParadoxTable({{4, 4, "N"}}, {});
  // The two bytes together are 0xFFFF, or -1 as a signed 16-bit number. Such a table must be
  // refused before any JSON header line is printed.
  Negative[33] = '\xFF';
  Negative[34] = '\xFF';
  WriteFileBytes(Folder.Path() / "negative.db", Negative);
  // In order: no table, an unknown option, two tables for CSV, a file that does not exist, and the
  // damaged header.
  for (const std::vector<Text>& Arguments :
       {std::vector<Text>{}, {u"--bogus", Folder / u"t.db"}, {Folder / u"t.db", Folder / u"t.db"},
        {Folder / u"missing.db"}, {u"--json", Folder / u"negative.db"}}) {
    const TRun R = Dump(Arguments);
    EXPECT_EQ(R.Code, 2) << R.Err;
    EXPECT_EQ(R.Out, "");
    ASSERT_FALSE(R.Err.empty());
    EXPECT_EQ(R.Err.find('\n'), R.Err.size() - 1) << R.Err;  // one line
  }
  const TRun Help = Dump({u"--help"});
  EXPECT_EQ(Help.Code, 0);
  // With a start position of 0, rfind tests only whether the text begins with this line.
  EXPECT_EQ(Help.Out.rfind("usage: PdxDump [--json] [--codepage N] [--no-blobs] TABLE.DB\n", 0), 0u);
  for (const char* Documented : {"\\xNN", "day:N", "ms:N", "hexadecimal, in CSV and JSON alike", "--no-blobs"})
    EXPECT_NE(Help.Out.find(Documented), std::string::npos) << Documented;
}

TEST_F(PdxDumpTest, AGraphicWhoseStoredLengthDisagreesComesAsStoredWithAWarning) {
  // Table: cases of stored graphics, each with the output's hex.
  const std::string Image = "BM\x01\x02";
  // The stored length says 4 but 5 bytes follow it, so the prefix stays in the output: 01000001
  // 04000000, then 424d0102 and the extra 78.
  const std::string TooLong = StoredGraphic(Image) + "x";
  // Five bytes in total, too few to hold the 8-byte prefix at all.
  const std::string NoPrefix = "BM\x01\x02\x03";
  std::vector<std::string> References;
  WriteFileBytes(Folder.Path() / "G.MB", BuildBlobFile({StoredGraphic(Image), TooLong, NoPrefix}, References));
  std::vector<std::string> Records;
  for (const std::string& Reference : References) Records.push_back(EncodeBlobField("", Reference, 0));
  WriteFileBytes(Folder.Path() / "g.db", BuildParadoxTable({{16, 10, "Pic"}}, Records));
  const TRun R = Dump({Folder / u"g.db"});
  // A warning is not a value that could not be read, so the exit code stays 0.
  EXPECT_EQ(R.Code, 0);
  EXPECT_EQ(R.Out, "Pic\r\n424d0102\r\n0100000104000000424d010278\r\n424d010203\r\n");
  EXPECT_EQ(LinesWith(R.Err, "PdxDump: record 2, field Pic: warning:"), 1u) << R.Err;
  EXPECT_EQ(LinesWith(R.Err, "PdxDump: record 3, field Pic: warning:"), 1u) << R.Err;
  EXPECT_EQ(LinesWith(R.Err, "PdxDump:"), 2u) << R.Err;
}

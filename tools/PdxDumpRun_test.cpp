#include "tools/PdxDumpRun.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/AnsiCodePage.h"
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

// The second record's text, as the ANSI code page of the machine reads it.
std::string Accented() { return TextToUtf8(platform::AnsiToText("\xE9t\xE9")); }

struct TRun {
  int Code;
  std::string Out, Err;
};

TRun Dump(const std::vector<Text>& AArguments) {
  std::ostringstream Out, Err;
  const int Code = RunPdxDump(AArguments, Out, Err);
  return {Code, Out.str(), Err.str()};
}

}  // namespace

class PdxDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string First = EncodeAlpha("a,\"b\"", 8) + EncodeShort(-5) + EncodeLong(70000) + EncodeNumber(2.5) +
                              EncodeNumber(-12.5) + EncodeLong(730120) + EncodeLong(3723004) +
                              EncodeNumber(730120.0 * 86400000 + 45296000) + "\x81" + EncodeLong(9) +
                              std::string("\xC1\x23", 2) + std::string(15, '\x45') + "\x01\x02\x03\x04" +
                              EncodeAlpha("l1\nl2", 6) + std::string(10, '\x07');
    const std::string Second = EncodeAlpha("\xE9t\xE9", 8);
    WriteFileBytes(Folder.Path() / "t.db",
                   BuildParadoxTable({{1, 8, "Name"}, {3, 2, "S"}, {4, 4, "L"}, {6, 8, "N"}, {5, 8, "Cur"},
                                      {2, 4, "D"}, {20, 4, "T"}, {21, 8, "TS"}, {9, 1, "B"}, {22, 4, "A"},
                                      {23, 2, "BCD"}, {13, 4, "Blob"}, {12, 16, "Memo"}},
                                     {First, Second}));
  }

  TTempFolder Folder;
};

TEST_F(PdxDumpTest, CsvByDefault) {
  const TRun R = Dump({Folder / u"t.db"});
  EXPECT_EQ(R.Code, 0);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.Out,
            "Name,S,L,N,Cur,D,T,TS,B,A,BCD,Blob,Memo\r\n"
            "\"a,\"\"b\"\"\",-5,70000,2.5,-12.5,2000-01-01,01:02:03.004,2000-01-01T12:34:56,true,9,"
            "c123454545454545454545454545454545,01020304,\"l1\nl2\"\r\n"
            + Accented() + ",,,,,,,,,,,,\r\n");
}

TEST_F(PdxDumpTest, JsonLines) {
  const TRun R = Dump({u"--json", Folder / u"t.db"});
  EXPECT_EQ(R.Code, 0);
  EXPECT_EQ(R.Out,
            "{\"record_size\":88,\"header_size\":2048,\"file_type\":0,\"file_version\":12,\"block_kib\":2,"
            "\"blocks\":1,\"records\":2,\"fields\":["
            "{\"name\":\"Name\",\"type\":1,\"type_name\":\"Alpha\",\"size\":8},"
            "{\"name\":\"S\",\"type\":3,\"type_name\":\"Short\",\"size\":2},"
            "{\"name\":\"L\",\"type\":4,\"type_name\":\"Long\",\"size\":4},"
            "{\"name\":\"N\",\"type\":6,\"type_name\":\"Number\",\"size\":8},"
            "{\"name\":\"Cur\",\"type\":5,\"type_name\":\"Currency\",\"size\":8},"
            "{\"name\":\"D\",\"type\":2,\"type_name\":\"Date\",\"size\":4},"
            "{\"name\":\"T\",\"type\":20,\"type_name\":\"Time\",\"size\":4},"
            "{\"name\":\"TS\",\"type\":21,\"type_name\":\"Timestamp\",\"size\":8},"
            "{\"name\":\"B\",\"type\":9,\"type_name\":\"Logical\",\"size\":1},"
            "{\"name\":\"A\",\"type\":22,\"type_name\":\"AutoInc\",\"size\":4},"
            "{\"name\":\"BCD\",\"type\":23,\"type_name\":\"BCD\",\"size\":17,\"decimals\":2},"
            "{\"name\":\"Blob\",\"type\":13,\"type_name\":\"BLOb\",\"size\":4},"
            "{\"name\":\"Memo\",\"type\":12,\"type_name\":\"MemoBlob\",\"size\":16}]}\n"
            "[\"a,\\\"b\\\"\",-5,70000,2.5,-12.5,\"2000-01-01\",\"01:02:03.004\",\"2000-01-01T12:34:56\",true,9,"
            "\"c123454545454545454545454545454545\",\"01020304\",\"l1\\nl2\"]\n"
            "[\"" + Accented() + "\",null,null,null,null,null,null,null,null,null,null,null,null]\n");
}

TEST_F(PdxDumpTest, UsageErrorsAndUnreadableTablesExitWithTwo) {
  std::string Negative = BuildParadoxTable({{4, 4, "N"}}, {});
  Negative[33] = '\xFF';
  Negative[34] = '\xFF';
  WriteFileBytes(Folder.Path() / "negative.db", Negative);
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
  EXPECT_EQ(Help.Out.rfind("usage: PdxDump [--json] TABLE.DB\n", 0), 0u);
}

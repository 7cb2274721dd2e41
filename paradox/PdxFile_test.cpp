/*
 * Checks how the Paradox table reader opens files, finds fields and records, and converts stored
 * values. A typical test builds a table in memory with BuildParadoxTable, sometimes patches header
 * or block bytes by offset, and passes it through the fixture's Table to a file that TPdxFile
 * opens. Records then come from RecordInfo, and their values through Field, StoredField or the
 * FieldAs conversions. The final test reads tables through TPdxRecordCursor as well and compares
 * them with the kept records. A record reuses one value object, so a pointer from Field shows
 * whatever was loaded last.
 */
#include "paradox/PdxFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "core/Conversions.h"
#include "core/Exceptions.h"
#include "tests/support/FileLock.h"
#include "tests/support/ParadoxTables.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// GoogleTest builds a new fixture for each test, so the folder and the file numbering start afresh
// every time.
class PdxFileTest : public ::testing::Test {
 protected:
  // Each call takes the next number as file name (0.db, 1.db), so a test can open several tables
  // without overwriting one that an earlier TPdxFile was opened from.
  Text Table(const std::string& ABytes) {
    std::string Name = std::to_string(Count++);
    Name += ".db";
    const fs::path File = Folder.Path() / Name;
    WriteFileBytes(File, ABytes);
    return ToText(File);
  }

  TTempFolder Folder;
  int Count = 0;
};

// Takes ints so that bytes above 0x7F can be listed without a narrowing error. Zeros are kept,
// since the bytes are appended one by one and not read as a C string.
std::string Bytes(std::initializer_list<int> AValues) {
  std::string Result;
  for (const int V : AValues) Result += static_cast<char>(V);
  return Result;
}

}  // namespace

// With type 0 the version decides: 4 puts the descriptors at 88, 5 at 120. At version 12 the type
// decides: 2, 3 and 5 give 120, while 1, 4 and 6 give 88.
TEST_F(PdxFileTest, DescriptorPositionByVersionAndType) {
  struct Case {
    uint8_t Version, Type;
    int32_t Position;
  };
  for (const Case& C : {Case{4, 0, 88}, Case{5, 0, 120}, Case{12, 2, 120}, Case{12, 3, 120}, Case{12, 5, 120},
                        Case{12, 1, 88}, Case{12, 4, 88}, Case{12, 6, 88}}) {
    TTableLayout Layout;
    Layout.FileVersionID = C.Version;
    Layout.FileType = C.Type;
    TPdxFile File(Table(BuildParadoxTable({{4, 4, "DBVRS"}, {1, 10, "Note"}}, {EncodeLong(1020)}, Layout)));
    // The casts to int make a failure print numbers; a uint8_t would be streamed as a character.
    EXPECT_EQ(File.Header().FldInfoPos, C.Position) << int(C.Version) << "/" << int(C.Type);
    EXPECT_EQ(File.FieldIndex(u"note"), 1);
    // The default of -7 differs from the stored 1020, so a field that was not found cannot pass
    // for one that was.
    EXPECT_EQ(File.RecordInfo(0)->FieldAsInteger(u"DBVRS", -7), 1020);
  }
}

// A file of zero bytes does not raise: it has no fields and no records, and lookups answer -1 or
// null.
TEST_F(PdxFileTest, AnEmptyFileOpensAsATableWithoutFields) {
  TPdxFile File(Table(""));
  EXPECT_EQ(File.FieldCount(), 0);
  EXPECT_EQ(File.RecordCount(), 0);
  EXPECT_EQ(File.FieldIndex(u"DBVRS"), -1);
  EXPECT_EQ(File.RecordInfo(0), nullptr);
}

TEST_F(PdxFileTest, NamesFieldsAndTypes) {
  TTableLayout Layout;
  Layout.NameGap = 5;  // names separated, and the table name followed, by several zero bytes
  // The second and third names differ only in case, which makes them equal for FieldIndex but not
  // for Name().
  TPdxFile File(Table(BuildParadoxTable({{4, 4, "DBVRS"}, {1, 8, "Name"}, {6, 8, "name"}}, {}, Layout)));
  ASSERT_EQ(File.FieldCount(), 3);
  EXPECT_EQ(File.FieldInfos(0)->Name(), u"DBVRS");
  EXPECT_EQ(File.FieldInfos(2)->Name(), u"name");
  EXPECT_EQ(File.FieldIndex(u"dbvrs"), 0);
  EXPECT_EQ(File.FieldIndex(u"NAME"), 1);  // the lower index of two equal names
  // Spelled exactly as a later field, and asked for again, in any order.
  for (int Round = 0; Round < 2; ++Round)
    for (const Text& Name : {Text(u"Name"), Text(u"name"), Text(u"DBVRS"), Text(u"name")})
      EXPECT_EQ(File.FieldIndex(Name), Name == u"DBVRS" ? 0 : 1) << Round;
  EXPECT_EQ(File.FieldIndex(u"missing"), -1);
  EXPECT_EQ(File.FieldInfos(1)->FieldSize(), 8);
  // The infos are built straight from a type code, without a table. Codes 0 and 255 are the ends
  // of the range; 7 and 19 are gaps inside it.
  for (const auto& [Code, Name] : std::vector<std::pair<uint8_t, Text>>{
           {1, u"Alpha"}, {14, u"FormattedBlob"}, {21, u"Timestamp"}, {0, u"Unknown"}, {7, u"Unknown"},
           {19, u"Unknown"}, {255, u"Unknown"}})
    EXPECT_EQ(TPdxFieldInfo(Code, 1).TypeName(), Name);
}

TEST_F(PdxFileTest, RecordsComeInFileOrderWithTheHeadersCount) {
  std::vector<std::string> Records;
  for (int32_t I = 0; I < 500; ++I) Records.push_back(EncodeLong(I));
  TTableLayout Layout;
  Layout.BlockKiB = 1;
  // The blocks do not lie in the file in the order of their records, so the reader has to follow
  // the chain to get 0 to 499 in order.
  Layout.ReverseBlockChain = true;
  TPdxFile File(Table(BuildParadoxTable({{4, 4, "N"}}, Records, Layout)));
  EXPECT_EQ(File.RecordCount(), 500);
  // A 1 KiB block has a 6-byte header, leaving 1018 bytes or 254 records of 4 bytes. Indexes 0 to
  // 253 fill one block, and 254 is the first that needs another.
  for (const int32_t I : {0, 254, 255, 499}) EXPECT_EQ(File.RecordInfo(I)->FieldAsInteger(u"N", -1), I);
  EXPECT_EQ(File.RecordInfo(500), nullptr);
  EXPECT_EQ(File.RecordInfo(-1), nullptr);

  // A header that promises more than the blocks give, and one that promises less.
  Layout.NumRecords = 600;
  // RecordCount repeats the header's 600 while RecordInfo ends with the 500 records the blocks
  // hold, so a caller has to check for null below RecordCount too.
  TPdxFile More(Table(BuildParadoxTable({{4, 4, "N"}}, Records, Layout)));
  EXPECT_EQ(More.RecordCount(), 600);
  EXPECT_EQ(More.RecordInfo(500), nullptr);
  Layout.NumRecords = 10;
  // Here the header is the lower limit: records 10 to 499 are in the blocks but are not given out.
  TPdxFile Fewer(Table(BuildParadoxTable({{4, 4, "N"}}, Records, Layout)));
  EXPECT_EQ(Fewer.RecordInfo(9)->FieldAsInteger(u"N", -1), 9);
  EXPECT_EQ(Fewer.RecordInfo(10), nullptr);
}

// A block's count is its last-record offset divided by the record size, plus one; a negative
// offset means an empty block.
TEST_F(PdxFileTest, LastRecordOffsetsDecideTheCount) {
  // RecordSize 10; the last-record offset of the one block is patched.
  std::string Base = BuildParadoxTable({{1, 10, "A"}}, {EncodeAlpha("r", 10)});
  // The table's only block is the last 2048 bytes of the file.
  const size_t BlockStart = Base.size() - 2048;
  struct Case {
    int16_t Offset;
    int32_t Records;
  };
  // With records of 10 bytes, 20 gives 20 / 10 + 1 = 3, and 25 also gives 3 because the division
  // drops the rest. Offset -1 must give 0, though -1 / 10 + 1 would be 1 in C++.
  for (const Case& C : {Case{-10, 0}, Case{-1, 0}, Case{0, 1}, Case{20, 3}, Case{25, 3}}) {
    std::string Bytes = Base;
    // The offset is a signed 16-bit little-endian value at bytes 4 and 5 of the block: -10 is
    // 0xFFF6, stored as F6 FF.
    Bytes[BlockStart + 4] = static_cast<char>(C.Offset & 0xFF);
    Bytes[BlockStart + 5] = static_cast<char>((C.Offset >> 8) & 0xFF);
    Bytes[6] = 100;  // NumRecords
    TPdxFile File(Table(Bytes));
    // Counts up to the first null. The header's 100 is above every expected count, so the offset
    // alone sets the result.
    int32_t Read = 0;
    while (File.RecordInfo(Read) != nullptr) ++Read;
    EXPECT_EQ(Read, C.Records) << C.Offset;
  }
}

// Record 0 comes from the block that exists, and records 1 and 2 from the two that do not, one
// each; index 3 is therefore null.
TEST_F(PdxFileTest, ABlockPastTheEndGivesOneRecordOfZeros) {
  std::string Bytes = BuildParadoxTable({{4, 4, "N"}}, {EncodeLong(5)});
  Bytes[12] = 3;  // FileBlocks: two more than the file holds
  // Raises the header's record count from 1, which would otherwise end the table before the
  // missing blocks gave anything.
  Bytes[6] = 10;
  TPdxFile File(Table(Bytes));
  ASSERT_NE(File.RecordInfo(2), nullptr);
  EXPECT_EQ(File.RecordInfo(3), nullptr);
  EXPECT_EQ(File.RecordInfo(2)->Field(0)->AsInteger(), 0);
}

TEST_F(PdxFileTest, UnusableCountsAndFilesRaise) {
  std::string Negative = BuildParadoxTable({{4, 4, "N"}}, {});
  // Two FF bytes make the 16-bit value at offset 33 read as -1 when signed.
  Negative[33] = '\xFF';
  Negative[34] = '\xFF';
  EXPECT_THROW(TPdxFile(Table(Negative)), ERangeError);
  std::string NegativeRecords = BuildParadoxTable({{4, 4, "N"}}, {});
  // Byte 9 is the top byte of the 32-bit record count that starts at byte 6, so 0x80 there sets
  // the sign bit.
  NegativeRecords[9] = '\x80';
  EXPECT_THROW(TPdxFile(Table(NegativeRecords)), ERangeError);
  std::string ZeroSize = BuildParadoxTable({{4, 4, "N"}}, {EncodeLong(1)});
  // Clears the low byte of the record size, turning 4 into 0. The table has a record, so its
  // block's offset has to be divided by that size.
  ZeroSize[0] = 0;
  // Caught by hand because the check is on the exception's Kind, not on its C++ type; FAIL ends
  // the test if the table opens after all.
  try {
    TPdxFile File(Table(ZeroSize));
    FAIL();
  } catch (const Exception& Error) {
    EXPECT_EQ(Error.Kind(), u"EDivByZero");
  }
  EXPECT_THROW(TPdxFile(ToText(Folder.Path() / "missing.db")), EFOpenError);
  const Text Held = Table(BuildParadoxTable({{4, 4, "N"}}, {}));
  THeldForWriting Writer(Held);
  // Without the hold the next check would prove nothing, so the test stops here if it was not
  // obtained.
  ASSERT_TRUE(Writer.Held());
  // The braces matter: TPdxFile(Held) as a statement would declare a new variable named Held
  // instead of opening the file.
  EXPECT_THROW(TPdxFile{Held}, EFOpenError);
}

TEST_F(PdxFileTest, FieldDecodings) {
  // Number is compared for stored values of 8 bytes, Integer for every other size; the member not
  // used is left at 0.
  struct Case {
    const char* Name;
    uint8_t Type;
    std::string Stored;
    int32_t Integer;
    double Number;
  };
  // Short -5 is stored as 7F FB: flipping the sign bit gives FF FB, swapping gives FB FF, and
  // AsInteger fills up with zeros to 65531. Number -1.0 has no sign bit in 40 0F FF..., so all
  // bits are inverted to BF F0 00.... Currency only has its sign bit flipped, which is why the
  // same bytes 3F D6 FF... give -0.359... as Currency and -12.5 as Number.
  const std::vector<Case> Cases = {
      {"Short -5", 3, Bytes({0x7F, 0xFB}), 65531, 0},
      {"Long 1030", 4, Bytes({0x80, 0x00, 0x04, 0x06}), 1030, 0},
      {"Number 1.0", 6, Bytes({0xBF, 0xF0, 0, 0, 0, 0, 0, 0}), 0, 1.0},
      {"Number -1.0", 6, Bytes({0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0, -1.0},
      {"Currency 12.5", 5, Bytes({0xC0, 0x29, 0, 0, 0, 0, 0, 0}), 0, 12.5},
      {"Currency as integers", 5, Bytes({0x3F, 0xD6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0, -0.35937499999999994},
      {"Number of the same bytes", 6, Bytes({0x3F, 0xD6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0, -12.5},
      {"blank Long", 4, Bytes({0, 0, 0, 0}), 0, 0},
      {"blank Number", 6, Bytes({0, 0, 0, 0, 0, 0, 0, 0}), 0, 0},
      // Sizes other than 2, 4 and 8 decode byte by byte.
      {"Long of 3 bytes", 4, Bytes({0x80, 0x01, 0x02}), 0x000102, 0},
      {"Number of 3 bytes without its sign bit", 6, Bytes({0x40, 0x00, 0x01}), 0xBFFFFE, 0},
      {"blank Number of 3 bytes", 6, Bytes({0, 0, 0}), 0, 0},
  };
  for (const Case& C : Cases) {
    // The field's size comes from the stored bytes, so a case of 3 bytes takes the byte-by-byte
    // path of the decoder.
    TPdxFile File(Table(BuildParadoxTable({{C.Type, static_cast<uint8_t>(C.Stored.size()), "F"}}, {C.Stored})));
    TPdxField* Field = File.RecordInfo(0)->Field(0);
    ASSERT_NE(Field, nullptr) << C.Name;
    if (C.Stored.size() == 8) {
      EXPECT_EQ(Field->AsNumber(), C.Number) << C.Name;
    } else {
      EXPECT_EQ(Field->AsInteger(), C.Integer) << C.Name;
    }
  }
}

TEST_F(PdxFileTest, ConversionsByType) {
  const std::vector<TTableField> Fields = {
      {1, 8, "Alpha"},  {3, 2, "Short"},   {4, 4, "Long"},  {6, 8, "Number"}, {21, 8, "Stamp"},
      {2, 4, "Date"},   {9, 1, "Logical"}, {4, 4, "Blank"}, {1, 4, "Empty"},  {6, 8, "Half"}, {6, 8, "MinusHalf"},
      {4, 4, "Big"}};
  // A timestamp counts milliseconds. 693594 is the day number of 1899-12-30, the zero of the date
  // values returned, so 3.5 days more is noon on 1900-01-02.
  const double Noon = (693594.0 + 3.5) * 86400000.0;  // 1900-01-02 12:00
  // The values must stand in the order and sizes of Fields, as the reader finds each by adding up
  // the sizes before it.
  const std::string Record = EncodeAlpha("$1F", 8) + EncodeShort(-5) + EncodeLong(70000) + EncodeNumber(2.5) +
                             EncodeNumber(Noon) + EncodeLong(3) + std::string("\x80", 1) + std::string(4, '\0') +
                             std::string(4, '\0') + EncodeNumber(2.5) + EncodeNumber(-2.5) + EncodeLong(40000);
  TPdxFile File(Table(BuildParadoxTable(Fields, {Record})));
  TPdxRecord& R = *File.RecordInfo(0);
  // The settings are shared by the whole program; resetting them keeps the expected texts
  // independent of what ran before.
  FormatSettings() = TFormatSettings();

  EXPECT_EQ(R.FieldAsString(u"alpha", u"d"), u"$1F");
  // The dollar sign marks hexadecimal: 1F is 31.
  EXPECT_EQ(R.FieldAsInteger(u"Alpha", -1), 31);
  EXPECT_EQ(R.FieldAsShort(u"Short", 0), -5);
  EXPECT_EQ(R.FieldAsInteger(u"Short", 0), -5);
  EXPECT_EQ(R.FieldAsNumber(u"Short", 0), -5.0);
  EXPECT_EQ(R.FieldAsString(u"Short", u"d"), u"-5");
  // Only the low 16 bits are kept: 70000 - 65536 = 4464, and 40000 below becomes 40000 - 65536 =
  // -25536.
  EXPECT_EQ(R.FieldAsShort(u"Long", 0), 4464);
  EXPECT_EQ(R.FieldAsShort(u"Big", 0), -25536);
  // A plain number becomes a date value as it is, a count of days; only a timestamp is converted
  // from milliseconds.
  EXPECT_EQ(R.FieldAsDateTime(u"Long", 0), 70000.0);
  // Halves round upwards: 2.5 gives 3, and -2.5 on the next line gives -2, not -3.
  EXPECT_EQ(R.FieldAsShort(u"Number", 0), 3);
  EXPECT_EQ(R.FieldAsInteger(u"MinusHalf", 0), -2);
  EXPECT_EQ(R.FieldAsString(u"Number", u"d"), u"2.5");
  EXPECT_EQ(R.FieldAsDateTime(u"Stamp", 0), 3.5);
  EXPECT_EQ(R.FieldAsInteger(u"Stamp", 0), 4);
  EXPECT_EQ(R.FieldAsString(u"Stamp", u"d"), u"12:00:00 02/01/1900");
  // Types no conversion handles, names that are not fields.
  for (const Text& Name : {Text(u"Date"), Text(u"Logical"), Text(u"nothing")}) {
    EXPECT_EQ(R.FieldAsInteger(Name, -9), -9);
    EXPECT_EQ(R.FieldAsString(Name, u"d"), u"d");
    EXPECT_EQ(R.FieldAsNumber(Name, -9.5), -9.5);
    EXPECT_EQ(R.FieldAsDateTime(Name, -9.5), -9.5);
    EXPECT_EQ(R.FieldAsShort(Name, 9), 9);
  }
  // Blank fields convert from their zeros.
  EXPECT_EQ(R.FieldAsInteger(u"Blank", -1), 0);
  // An empty text is a valid string, so the default is not used; as an integer it cannot be
  // parsed, so there the default comes back.
  EXPECT_EQ(R.FieldAsString(u"Empty", u"d"), u"");
  EXPECT_EQ(R.FieldAsInteger(u"Empty", -1), -1);
}

TEST_F(PdxFileTest, BlankTimestampAndTheSharedValueBuffer) {
  TPdxFile File(Table(BuildParadoxTable({{21, 8, "Stamp"}, {1, 5, "Text"}}, {std::string(8, '\0') + "AB\0CD"})));
  TPdxRecord& R = *File.RecordInfo(0);
  // A blank timestamp is 0 milliseconds, and only the shift of 693594 days is left.
  EXPECT_EQ(R.FieldAsDateTime(u"Stamp", 0), -693594.0);
  EXPECT_EQ(R.FieldAsInteger(u"Stamp", 0), -693594);
  EXPECT_EQ(R.FieldAsString(u"Stamp", u"default"), u"default");  // no such date to show
  TPdxField* First = R.Field(1);
  EXPECT_EQ(First->AsString(), u"AB");
  TPdxField* Second = R.Field(0);
  // Both calls return the record's one value object, so First now shows the blank timestamp and no
  // longer "AB".
  EXPECT_EQ(First, Second);
  EXPECT_TRUE(First->IsEmpty());
  // Loads a value that is not empty, so the last check shows that the failed Field(-1) cleared it.
  R.Field(1);
  EXPECT_EQ(R.Field(-1), nullptr);
  EXPECT_TRUE(First->IsEmpty());
}

TEST_F(PdxFileTest, OversizedRecordsAndFieldsStayInBounds) {
  // Descriptor sizes adding up past 16384 bytes, and records as large.
  std::vector<TTableField> Fields;
  // 70 fields of 255 bytes make a record of 17850 bytes, above the 16384 that are kept.
  for (int I = 0; I < 70; ++I) {
    std::string Name = "F";
    Name += std::to_string(I);
    Fields.push_back({1, 255, Name});
  }
  TTableLayout Layout;
  // The whole record has to fit into one block, which 16 KiB would not allow.
  Layout.BlockKiB = 32;
  TPdxFile File(Table(BuildParadoxTable(Fields, {std::string(17850, 'x')}, Layout)));
  TPdxRecord& R = *File.RecordInfo(0);
  EXPECT_EQ(R.Data(16383), 'x');  // the last byte a record keeps
  EXPECT_EQ(R.Data(16384), 0);
  EXPECT_EQ(R.Data(100000), 0);
  // F0 lies wholly inside the kept bytes. F64 starts at 64 * 255 = 16320, which leaves 64 of its
  // 255 bytes, and F69 starts at 17595.
  EXPECT_EQ(R.FieldAsString(u"F0", u""), Text(255, u'x'));
  EXPECT_EQ(R.FieldAsString(u"F64", u"d"), Text(64, u'x'));  // cut at the record's 16384 bytes
  EXPECT_EQ(R.FieldAsString(u"F69", u"d"), u"");             // wholly past them
}

// Real writers keep the table name in an area of fixed size whose bytes after
// the name's zero may be left from an older, longer name.
TEST_F(PdxFileTest, FieldNamesFollowTheTableNameArea) {
  struct Case {
    uint8_t Version;
    std::string Area;
  };
  // The explicit lengths keep what follows the embedded zero. In the first case a reader that only
  // skipped the table name would take the left-over "B" for the first field's name; the 78 letters
  // leave room for just the closing zero in an area of 79 bytes.
  for (const Case& C : {Case{4, std::string("RENTAL.DB\0B", 11)}, Case{10, std::string("LPI.DB\0DB", 9)},
                        Case{12, std::string("LPI.DB\0OLDER_AND_LONGER_NAME.DB", 31)}, Case{12, "CLEAN.DB"},
                        Case{4, std::string(78, 'N')}}) {
    TTableLayout Layout;
    Layout.FileVersionID = C.Version;
    Layout.TableNameArea = C.Area;
    TPdxFile File(Table(BuildParadoxTable({{4, 4, "DBVRS"}, {1, 10, "Note"}}, {EncodeLong(1020)}, Layout)));
    EXPECT_EQ(File.FieldInfos(0)->Name(), u"DBVRS") << C.Area;
    EXPECT_EQ(File.FieldInfos(1)->Name(), u"Note") << C.Area;
    EXPECT_EQ(File.RecordInfo(0)->FieldAsInteger(u"DBVRS", -1), 1020);
  }
}

TEST_F(PdxFileTest, WithoutAFittingNameAreaTheNamesAreScannedFor) {
  // Names right after a short table name, and a file that ends before a
  // 79-byte area would: both read as the scan past the table name finds them.
  TTableLayout Layout;
  Layout.FileVersionID = 4;
  const std::string Full = BuildParadoxTable({{4, 4, "DBVRS"}, {1, 10, "Note"}}, {}, Layout);
  // Four letters and the closing zero, so the shortened file ends right after the last name.
  const size_t NamesEnd = Full.find("Note") + 5;
  for (const std::string& Bytes : {Full, Full.substr(0, NamesEnd)}) {
    TPdxFile File(Table(Bytes));
    EXPECT_EQ(File.FieldInfos(0)->Name(), u"DBVRS");
    EXPECT_EQ(File.FieldInfos(1)->Name(), u"Note");
  }
}

TEST_F(PdxFileTest, ABCDFieldTakesSeventeenBytes) {
  // The BCD field's size byte holds its decimals (2); the fields after it
  // lie 17 bytes on.
  const std::string Record = EncodeLong(7) + std::string("\xC1\x23", 2) + std::string(15, '\x45') +
                             EncodeLong(730120) + EncodeLong(1020);
  TPdxFile File(Table(BuildParadoxTable({{4, 4, "ID"}, {23, 2, "AMOUNT"}, {2, 4, "DAY"}, {4, 4, "DBVRS"}}, {Record})));
  // 4 + 17 + 4 + 4 bytes; counting the BCD field by its size byte would give 14.
  EXPECT_EQ(File.Header().RecordSize, 29);
  EXPECT_EQ(File.FieldInfos(1)->FieldSize(), 2);
  EXPECT_EQ(File.FieldLength(1), 17);
  EXPECT_EQ(File.FieldOffset(2), 21);
  TPdxRecord& R = *File.RecordInfo(0);
  // Field decodes a Date like a Long, although the FieldAs conversions do not handle that type.
  EXPECT_EQ(R.Field(2)->AsInteger(), 730120);
  EXPECT_EQ(R.FieldAsInteger(u"DBVRS", -1), 1020);
  EXPECT_EQ(R.FieldAsInteger(u"AMOUNT", -1), -1);  // no conversion of BCD
  // BCD is not decoded, so the first two bytes C1 23 are read in little-endian order.
  EXPECT_EQ(R.Field(1)->AsShort(), 0x23C1);        // its 17 bytes as stored
}

TEST_F(PdxFileTest, BlocksLargerThan16KiBAreReadWhole) {
  const auto Name = [](int32_t AIndex) {
    std::string Result = "r";
    return Result += std::to_string(AIndex);
  };
  std::vector<std::string> Records;
  // Each record takes 10 bytes, so all 3000 and the block header fit into one block of 32 KiB.
  for (int32_t I = 0; I < 3000; ++I) Records.push_back(EncodeLong(I) + EncodeAlpha(Name(I), 6));
  TTableLayout Layout;
  Layout.BlockKiB = 32;
  TPdxFile File(Table(BuildParadoxTable({{4, 4, "N"}, {1, 6, "Name"}}, Records, Layout)));
  // Record 1637 lies at bytes 16376 to 16385 of the block, across the 16 KiB mark, and 1638 is the
  // first wholly beyond it.
  for (const int32_t I : {0, 1637, 1638, 2999}) {
    ASSERT_NE(File.RecordInfo(I), nullptr) << I;
    EXPECT_EQ(File.RecordInfo(I)->FieldAsInteger(u"N", -1), I);
    EXPECT_EQ(File.RecordInfo(I)->FieldAsString(u"Name", u""), Utf8ToText(Name(I)));
  }
  EXPECT_EQ(File.RecordInfo(3000), nullptr);
}

TEST_F(PdxFileTest, TheValueBufferHoldsTheLoadedFieldAndZerosAfterIt) {
  const std::string Long(200, 'L');
  TPdxFile File(Table(BuildParadoxTable({{1, 200, "Long"}, {3, 2, "Short"}, {1, 3, "Small"}},
                                        {Long + EncodeShort(-5) + "abc"})));
  TPdxRecord& R = *File.RecordInfo(0);
  TPdxField* Value = R.Field(0);
  EXPECT_EQ(Value->AsString(), Utf8ToText(Long));
  EXPECT_EQ(R.Field(1), Value);
  EXPECT_EQ(Value->AsInteger(), 65531);  // the two decoded bytes, then zeros
  // The eight bytes hold the bit pattern 0xFFFB, as a double 65531 times the smallest positive
  // one. Any byte left from the 200 letters would change it.
  EXPECT_EQ(Value->AsNumber(), 65531 * std::ldexp(1.0, -1074));
  R.Field(2);
  EXPECT_EQ(Value->AsString(), u"abc");
  // The letters 61 62 63 are read in little-endian order, with a zero as the fourth byte.
  EXPECT_EQ(Value->AsInteger(), 0x636261);
  EXPECT_FALSE(Value->IsEmpty());
  // Another record has a buffer of its own.
  TPdxFile Other(Table(BuildParadoxTable({{1, 3, "Small"}}, {"xyz", "uvw"})));
  EXPECT_NE(Other.RecordInfo(0)->Field(0), Other.RecordInfo(1)->Field(0));
  EXPECT_EQ(Other.RecordInfo(0)->Field(0)->AsString(), u"xyz");
}

TEST_F(PdxFileTest, StoredBytesNamesAndCodePageForTheDump) {
  TTableLayout Layout;
  Layout.CodePage = 866;
  // The alpha value fills two of its four bytes; the padding zeros are part of what StoredField
  // returns.
  const std::string Record = EncodeShort(-5) + EncodeAlpha("\x8F\xE0", 4);
  TPdxFile File(Table(BuildParadoxTable({{3, 2, "S"}, {1, 4, "\x8F\xE0\xA8"}}, {Record}, Layout)));
  EXPECT_EQ(File.CodePage(), 866);
  EXPECT_EQ(File.FieldInfos(1)->StoredName(), "\x8F\xE0\xA8");
  std::vector<uint8_t> Bytes;
  TPdxRecord& R = *File.RecordInfo(0);
  ASSERT_TRUE(R.StoredField(0, Bytes));
  EXPECT_EQ(std::string(Bytes.begin(), Bytes.end()), EncodeShort(-5));  // not decoded
  ASSERT_TRUE(R.StoredField(1, Bytes));
  EXPECT_EQ(std::string(Bytes.begin(), Bytes.end()), std::string("\x8F\xE0\0\0", 4));
  // There is no field 2. The vector is emptied as well, so bytes from the call before cannot be
  // mistaken for a result.
  EXPECT_FALSE(R.StoredField(2, Bytes));
  EXPECT_TRUE(Bytes.empty());
  EXPECT_EQ(R.FieldAsShort(u"S", 0), -5);  // the launcher's conversions are unchanged

  // Older headers have no place for a code page: whatever lies there is not one.
  Layout.FileVersionID = 4;
  TPdxFile Old(Table(BuildParadoxTable({{3, 2, "S"}}, {Record}, Layout)));
  EXPECT_EQ(Old.CodePage(), 0);

  // Records past the stored ones read as zeros.
  Layout = TTableLayout();
  // The header must count more than the one stored record, or the record of the missing block
  // would not be given.
  Layout.NumRecords = 3;
  std::string Cut = BuildParadoxTable({{4, 4, "N"}}, {EncodeLong(1)}, Layout);
  Cut[12] = 2;  // a second block, past the file's end
  TPdxFile Short(Table(Cut));
  ASSERT_NE(Short.RecordInfo(1), nullptr);
  ASSERT_TRUE(Short.RecordInfo(1)->StoredField(0, Bytes));
  EXPECT_EQ(Bytes, std::vector<uint8_t>(4, 0));
}

TEST_F(PdxFileTest, AStreamedTableGivesTheRecordsAKeptOneHolds) {
  // Tables of every shape the block rules meet: blocks listed in reverse,
  // last-record offsets past the block, a header counting fewer records,
  // blocks past the file's end, a file cut inside a record and inside a
  // block header, records longer than a record keeps.
  std::vector<std::string> Records;
  for (int32_t I = 0; I < 500; ++I) Records.push_back(EncodeLong(I) + EncodeAlpha("r" + std::to_string(I), 6));
  TTableLayout Reversed;
  Reversed.BlockKiB = 1;
  Reversed.ReverseBlockChain = true;
  std::vector<std::string> Tables{BuildParadoxTable({{4, 4, "N"}, {1, 6, "A"}}, Records, Reversed)};
  std::string Offsets = BuildParadoxTable({{1, 10, "A"}}, {EncodeAlpha("r", 10)});
  // Offset 25 promises three records of 10 bytes where one was written.
  Offsets[Offsets.size() - 2048 + 4] = 25;
  Offsets[6] = 100;
  Tables.push_back(Offsets);
  TTableLayout Fewer = Reversed;
  Fewer.NumRecords = 10;
  Tables.push_back(BuildParadoxTable({{4, 4, "N"}, {1, 6, "A"}}, Records, Fewer));
  std::string PastTheEnd = BuildParadoxTable({{4, 4, "N"}}, {EncodeLong(5)});
  PastTheEnd[12] = 3;
  PastTheEnd[6] = 10;
  Tables.push_back(PastTheEnd);
  const std::string Whole = Tables[0];
  // Leaves the block's 6-byte header, three whole records and the 4 bytes of N in the next one,
  // whose text is cut off.
  Tables.push_back(Whole.substr(0, Whole.size() - 1024 + 6 + 3 * 10 + 4));  // inside record 4 of the last block
  Tables.push_back(Whole.substr(0, Whole.size() - 1024 + 3));              // inside the last block's header
  Tables.push_back(BuildParadoxTable({{1, 255, "A"}, {1, 255, "B"}}, {std::string(255, 'x') + std::string(255, 'y')}));
  for (size_t Case = 0; Case < Tables.size(); ++Case) {
    const Text Path = Table(Tables[Case]);
    TPdxFile Kept(Path);
    TPdxFile Streamed(Path, TPdxRecordReading::Streamed);
    // A streamed table keeps no records to look up; they come only through a cursor.
    EXPECT_EQ(Streamed.RecordInfo(0), nullptr) << Case;
    EXPECT_EQ(Streamed.StoredRecordSize(), Kept.StoredRecordSize()) << Case;
    TPdxRecordCursor Cursor(Streamed);
    int32_t Index = 0;
    for (const uint8_t* Record; (Record = Cursor.Next()) != nullptr; ++Index) {
      // Stops before RecordInfo could return null for a record that only the cursor gave.
      ASSERT_LT(Index, Kept.StoredRecordCount()) << Case;
      for (int32_t Byte = 0; Byte < Kept.StoredRecordSize(); ++Byte)
        ASSERT_EQ(Record[Byte], Kept.RecordInfo(Index)->Data(Byte)) << Case << " record " << Index << " byte " << Byte;
    }
    // After the end the cursor goes on answering null.
    EXPECT_EQ(Cursor.Next(), nullptr) << Case;
    EXPECT_EQ(Index, Kept.StoredRecordCount()) << Case;
    EXPECT_EQ(Cursor.RecordsGiven(), Index) << Case;
    // Records that the blocks promise but the file does not hold are counted, not given; the kept
    // table holds them as zeros.
    EXPECT_EQ(Cursor.RecordsPastTheEnd(), Kept.RecordsRead() - Kept.StoredRecordCount()) << Case;
  }
  // Records of size 0 raise at the first block that has any.
  std::string ZeroSize = BuildParadoxTable({{4, 4, "N"}}, {EncodeLong(1)});
  ZeroSize[0] = 0;
  // Opening succeeds here, unlike for a kept table, because blocks are not looked at before the
  // first Next.
  TPdxFile Streamed(Table(ZeroSize), TPdxRecordReading::Streamed);
  TPdxRecordCursor Cursor(Streamed);
  EXPECT_THROW(Cursor.Next(), Exception);
}

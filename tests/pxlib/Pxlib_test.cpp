// Tables written by pxlib, read by our reader.
#include <gtest/gtest.h>

#include <vector>

#include "core/Conversions.h"
#include "paradox/PdxFile.h"
#include "projectid/ProjectIdentifier.h"
#include "tests/pxlib/PxlibTables.h"
#include "tests/support/TestFiles.h"

using testing_support::TPxlibRow;

TEST(PxlibTables, ReadBackWhatPxlibWrote) {
  testing_support::TTempFolder Folder;
  std::vector<TPxlibRow> Rows;
  for (int I = 0; I < 1000; ++I) Rows.push_back({1000 + I, "row " + std::to_string(I), I * 0.5 - 100});
  const auto Path = Folder.Path() / "table.db";
  ASSERT_TRUE(testing_support::WritePxlibTable(Path.string(), Rows.data(), Rows.size()));
  TPdxFile Table(testing_support::ToText(Path));
  ASSERT_EQ(Table.FieldCount(), 3);
  EXPECT_EQ(Table.FieldInfos(1)->TypeName(), u"Alpha");
  EXPECT_EQ(Table.FieldIndex(u"amount"), 2);
  EXPECT_EQ(Table.RecordCount(), 1000);
  FormatSettings = TFormatSettings();
  for (const int I : {0, 1, 499, 999}) {
    TPdxRecord* Record = Table.RecordInfo(I);
    ASSERT_NE(Record, nullptr) << I;
    EXPECT_EQ(Record->FieldAsInteger(u"DBVRS", -1), 1000 + I);
    EXPECT_EQ(Record->FieldAsString(u"NAME", u""), Utf8ToText("row " + std::to_string(I)));
    EXPECT_EQ(Record->FieldAsNumber(u"AMOUNT", 0), I * 0.5 - 100);
  }
  EXPECT_EQ(Table.RecordInfo(1000), nullptr);
}

TEST(PxlibTables, APxlibDbidDbIdentifiesItsProject) {
  testing_support::TTempFolder Folder;
  const TPxlibRow Row{1021, "Harbour", 0};
  ASSERT_TRUE(testing_support::WritePxlibTable((Folder.Path() / "DBID.DB").string(), &Row, 1));
  TIdTable Table(testing_support::ToText(Folder.Path()));
  EXPECT_TRUE(Table.Exists());
  EXPECT_EQ(Table.Version(), 1021);
  EXPECT_TRUE(Table.Paradox());
}

TEST(PxlibTables, FieldsAfterABCDFieldReadRight) {
  // pxlib gives the BCD field 17 bytes of the record and its decimals in the
  // size byte.
  testing_support::TTempFolder Folder;
  const auto Path = Folder.Path() / "bcd.db";
  ASSERT_TRUE(testing_support::WritePxlibBcdTable(Path.string(), 730120, 1022));
  TPdxFile Table(testing_support::ToText(Path));
  ASSERT_EQ(Table.FieldCount(), 4);
  EXPECT_EQ(Table.FieldInfos(3)->Name(), u"DBVRS");
  EXPECT_EQ(Table.FieldInfos(1)->FieldSize(), 2);
  TPdxRecord* Record = Table.RecordInfo(0);
  ASSERT_NE(Record, nullptr);
  EXPECT_EQ(Record->FieldAsInteger(u"ID", -1), 7);
  EXPECT_EQ(Record->Field(2)->AsInteger(), 730120);
  EXPECT_EQ(Record->FieldAsInteger(u"DBVRS", -1), 1022);
}

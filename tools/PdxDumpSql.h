#pragma once
// PdxDump's SQL output: a table as a CREATE TABLE statement and one INSERT
// a record, in standard SQL, every name and text quoted so that none can
// change a statement.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/Text.h"
#include "paradox/PdxFile.h"
#include "tools/PdxDumpReader.h"

// "name", a double quote inside doubled.
std::string SqlIdentifier(std::string_view AName);
// 'text', a single quote inside doubled.
std::string SqlString(std::string_view AText);
// X'hex', two digits a byte.
std::string SqlBinary(std::span<const uint8_t> ABytes);
// The name of the table stored at APath: its file name without the folder
// and the extension, in UTF-8.
std::string SqlTableName(const Text& APath);

class TPdxSqlWriter {
 public:
  TPdxSqlWriter(TPdxFile& ATable, TPdxValueReader& AValues, std::string ATableName)
      : FTable(ATable), FValues(AValues), FName(std::move(ATableName)) {}

  void Write(std::ostream& AOut);

 private:
  // The column type of field AField in standard SQL.
  std::string ColumnType(int32_t AField) const;
  std::string ValueText(const TPdxValue& AValue) const;

  TPdxFile& FTable;
  TPdxValueReader& FValues;
  std::string FName;
};

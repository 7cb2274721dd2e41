#include "tools/PdxDumpRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Exceptions.h"
#include "core/Json.h"
#include "paradox/PdxFile.h"
#include "platform/AnsiCodePage.h"

namespace {

constexpr const char* Usage =
    "usage: PdxDump [--json] TABLE.DB\n"
    "Prints a Paradox table as the launcher's reader reads it.\n"
    "  (default)  CSV (RFC 4180): a line of field names, then one line a record\n"
    "  --json     JSON lines: the header figures and the fields, then one array a record\n"
    "  --help     this text\n"
    "Values are typed: texts through the ANSI code page, integers, numbers, ISO dates,\n"
    "times and date-times, true/false, and the stored bytes in hexadecimal for binary\n"
    "and BCD fields; a blank field is null, or an empty cell.\n"
    "Exit code 0, or 2 for a usage error or a file that is not a readable table.\n";

enum : uint8_t {
  ftAlpha = 1, ftDate = 2, ftShort = 3, ftLong = 4, ftCurrency = 5, ftNumber = 6, ftLogical = 9,
  ftMemoBlob = 12, ftTime = 20, ftTimestamp = 21, ftAutoInc = 22,
};
constexpr int64_t MillisecondsPerDay = 86400000;
// A MemoBlob field ends in 10 bytes that locate its blob; the text comes before.
constexpr int32_t BlobReference = 10;

// A value and whether it is text (quoted in JSON); empty and not text: null.
struct TValue {
  std::string Text;
  bool Quoted = false;
};

std::string Number(double AValue) {
  char Buffer[32];
  const auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, AValue).ptr;
  return std::string(Buffer, End);
}

// The table format's doubles: most significant byte first, the sign bit set
// for values of 0 and above, every bit inverted below 0.
double DecodeDouble(const uint8_t* ABytes) {
  uint64_t Bits = 0;
  for (int I = 0; I < 8; ++I) Bits = Bits << 8 | ABytes[I];
  Bits = (Bits >> 63) != 0 ? Bits & ~(uint64_t{1} << 63) : ~Bits;
  double Value;
  std::memcpy(&Value, &Bits, sizeof Value);
  return Value;
}

// Day 1 is 0001-01-01 of the proleptic Gregorian calendar.
std::string IsoDate(int64_t ADay) {
  const int64_t Z = ADay + 306 - 1;  // days since 0000-03-01
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t DayOfEra = Z - Era * 146097;
  const int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const int64_t MonthShifted = (5 * DayOfYear + 2) / 153;
  const int64_t Day = DayOfYear - (153 * MonthShifted + 2) / 5 + 1;
  const int64_t Month = MonthShifted < 10 ? MonthShifted + 3 : MonthShifted - 9;
  const int64_t Year = YearOfEra + Era * 400 + (Month <= 2 ? 1 : 0);
  char Buffer[96];
  std::snprintf(Buffer, sizeof Buffer, "%s%04lld-%02lld-%02lld", Year < 0 ? "-" : "",
                static_cast<long long>(Year < 0 ? -Year : Year), static_cast<long long>(Month),
                static_cast<long long>(Day));
  return Buffer;
}

std::string IsoTime(int64_t AMilliseconds) {
  char Buffer[96];
  const auto Seconds = static_cast<long long>(AMilliseconds / 1000);
  const auto Rest = static_cast<long long>(AMilliseconds % 1000);
  std::snprintf(Buffer, sizeof Buffer, "%02lld:%02lld:%02lld", Seconds / 3600, Seconds / 60 % 60, Seconds % 60);
  std::string Result = Buffer;
  if (Rest != 0) {
    std::snprintf(Buffer, sizeof Buffer, ".%03lld", Rest);
    Result += Buffer;
  }
  return Result;
}

std::string Hex(const uint8_t* ABytes, int32_t ACount) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string Result;
  for (int32_t I = 0; I < ACount; ++I) {
    Result += Digits[ABytes[I] >> 4];
    Result += Digits[ABytes[I] & 15];
  }
  return Result;
}

TValue Ansi(const uint8_t* ABytes, int32_t ACount) {
  const auto* End = static_cast<const uint8_t*>(std::memchr(ABytes, 0, static_cast<size_t>(ACount)));
  const size_t Length = End == nullptr ? static_cast<size_t>(ACount) : static_cast<size_t>(End - ABytes);
  return {TextToUtf8(platform::AnsiToText(std::string_view(reinterpret_cast<const char*>(ABytes), Length))), true};
}

TValue FieldValue(const TPdxFile& ATable, TPdxRecord& ARecord, int32_t AField) {
  const int32_t Offset = ATable.FieldOffset(AField);
  const int32_t Length = ATable.FieldLength(AField);
  std::vector<uint8_t> Raw(static_cast<size_t>(Length));
  for (int32_t I = 0; I < Length; ++I) Raw[static_cast<size_t>(I)] = ARecord.Data(Offset + I);
  bool Blank = true;
  for (const uint8_t Byte : Raw) Blank = Blank && Byte == 0;
  if (Blank) return {};
  const TPdxField& Decoded = *ARecord.Field(AField);
  switch (ATable.FieldInfos(AField)->TypeVal()) {
    case ftAlpha: return Ansi(Raw.data(), Length);
    case ftMemoBlob: return Ansi(Raw.data(), std::max(Length - BlobReference, 0));
    case ftShort: return {std::to_string(Decoded.AsShort())};
    case ftLong:
    case ftAutoInc: return {std::to_string(Decoded.AsInteger())};
    case ftNumber:
    case ftCurrency: {
      if (Length < 8) break;
      const double Value = DecodeDouble(Raw.data());
      return std::isfinite(Value) ? TValue{Number(Value)} : TValue{};
    }
    case ftDate: return {IsoDate(Decoded.AsInteger()), true};
    case ftTime: {
      const int32_t Value = Decoded.AsInteger();
      return Value >= 0 && Value < MillisecondsPerDay ? TValue{IsoTime(Value), true} : TValue{};
    }
    case ftTimestamp: {
      if (Length < 8) break;
      const double Value = DecodeDouble(Raw.data());
      if (!(std::fabs(Value) < 1e17)) return {};
      const auto Milliseconds = static_cast<int64_t>(std::llround(Value));
      const int64_t Day = (Milliseconds >= 0 ? Milliseconds : Milliseconds - MillisecondsPerDay + 1) / MillisecondsPerDay;
      return {IsoDate(Day) + "T" + IsoTime(Milliseconds - Day * MillisecondsPerDay), true};
    }
    case ftLogical: return {(Raw[0] & 0x7F) != 0 ? "true" : "false"};
  }
  return {Hex(Raw.data(), Length), true};
}

std::string JsonText(const std::string& AUtf8) { return TextToUtf8(JsonString(Utf8ToText(AUtf8))); }

std::string CsvCell(const std::string& AUtf8) {
  if (AUtf8.find_first_of(",\"\r\n") == std::string::npos) return AUtf8;
  std::string Result = "\"";
  for (const char C : AUtf8) Result += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Result + "\"";
}

void WriteJson(TPdxFile& ATable, std::ostream& AOut) {
  const TPdxFileHeaderRecord Header = ATable.Header();
  AOut << "{\"record_size\":" << Header.RecordSize << ",\"header_size\":" << Header.HeaderSize
       << ",\"file_type\":" << int{Header.FileType} << ",\"file_version\":" << int{Header.FileVersionID}
       << ",\"block_kib\":" << int{Header.MaxTableSize} << ",\"blocks\":" << Header.FileBlocks
       << ",\"records\":" << ATable.RecordCount() << ",\"fields\":[";
  for (int32_t I = 0; I < ATable.FieldCount(); ++I) {
    const TPdxFieldInfo& Info = *ATable.FieldInfos(I);
    AOut << (I > 0 ? "," : "") << "{\"name\":" << TextToUtf8(JsonString(Info.Name())) << ",\"type\":"
         << int{Info.TypeVal()} << ",\"type_name\":" << TextToUtf8(JsonString(Info.TypeName()))
         << ",\"size\":" << ATable.FieldLength(I);
    if (Info.TypeVal() == 23) AOut << ",\"decimals\":" << int{Info.FieldSize()};
    AOut << "}";
  }
  AOut << "]}\n";
  for (int32_t Index = 0; TPdxRecord* Record = ATable.RecordInfo(Index); ++Index) {
    std::string Line = "[";
    for (int32_t I = 0; I < ATable.FieldCount(); ++I) {
      const TValue Value = FieldValue(ATable, *Record, I);
      if (I > 0) Line += ',';
      Line += Value.Quoted ? JsonText(Value.Text) : Value.Text.empty() ? "null" : Value.Text;
    }
    AOut << Line << "]\n";
  }
}

void WriteCsv(TPdxFile& ATable, std::ostream& AOut) {
  std::string Line;
  for (int32_t I = 0; I < ATable.FieldCount(); ++I) {
    if (I > 0) Line += ',';
    Line += CsvCell(TextToUtf8(ATable.FieldInfos(I)->Name()));
  }
  AOut << Line << "\r\n";
  for (int32_t Index = 0; TPdxRecord* Record = ATable.RecordInfo(Index); ++Index) {
    Line.clear();
    for (int32_t I = 0; I < ATable.FieldCount(); ++I) {
      if (I > 0) Line += ',';
      Line += CsvCell(FieldValue(ATable, *Record, I).Text);
    }
    AOut << Line << "\r\n";
  }
}

}  // namespace

int RunPdxDump(const std::vector<Text>& AArguments, std::ostream& AOut, std::ostream& AErr) {
  bool Json = false;
  const Text* Table = nullptr;
  std::string Problem;
  for (const Text& Argument : AArguments) {
    if (Argument == u"--help") {
      AOut << Usage;
      return 0;
    }
    if (Argument == u"--json") Json = true;
    else if (Argument.starts_with(u"-") && Argument.size() > 1) (Problem = "unknown option ") += TextToUtf8(Argument);
    else if (Table != nullptr) Problem = "more than one table given";
    else Table = &Argument;
  }
  if (Problem.empty() && Table == nullptr) Problem = "no table given";
  if (!Problem.empty()) {
    AErr << "PdxDump: " << Problem << " (usage: PdxDump [--json] TABLE.DB; PdxDump --help)\n";
    return 2;
  }
  try {
    TPdxFile File(*Table);
    if (Json) WriteJson(File, AOut);
    else WriteCsv(File, AOut);
  } catch (const Exception& Error) {
    std::string Line = "PdxDump: cannot read ";
    Line += TextToUtf8(*Table);
    Line += " as a table: ";
    Line += Error.what();
    // One line, whatever the system's message holds.
    std::replace_if(Line.begin(), Line.end(), [](char C) { return C == '\r' || C == '\n'; }, ' ');
    AErr << Line << "\n";
    return 2;
  }
  return 0;
}

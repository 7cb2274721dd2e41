/*
 * Writes a table as JSON lines or as CSV, a piece at a time. For each record the cursor gives, the
 * fields are read in order through FValues, which either puts a value straight into the line or
 * hands it back to be quoted, escaped or turned into hexadecimal here. Both formats gather whole
 * records in one string and send it out once it is large enough, then send the remainder at the
 * end.
 */
#include "tools/PdxDumpWriter.h"

#include "core/HexDigits.h"
#include "core/Json.h"
#include "paradox/PdxFieldTypes.h"
#include "tools/PdxDumpValues.h"

namespace {

// Lines go out in pieces of about this size.
constexpr size_t OutputPiece = 1 << 16;

// A cell holding a comma, a quote or a line end is quoted.
bool NeedsQuotes(std::string_view AUtf8) {
  // Looking at single bytes is enough in UTF-8: the bytes of a multi-byte character are 0x80 or
  // above and never equal one of these four.
  bool Needs = false;
  for (const char C : AUtf8) Needs |= C == ',' || C == '"' || C == '\r' || C == '\n';
  return Needs;
}

void AppendCsvCell(std::string& ALine, std::string_view AUtf8) {
  if (!NeedsQuotes(AUtf8)) {
    ALine += AUtf8;
    return;
  }
  ALine += '"';
  // Each turn copies up to and including the next quote, then adds a second one: a"b becomes
  // "a""b".
  for (size_t At = 0;;) {
    const size_t Quote = AUtf8.find('"', At);
    ALine += AUtf8.substr(At, Quote == std::string_view::npos ? std::string_view::npos : Quote + 1 - At);
    if (Quote == std::string_view::npos) break;
    ALine += '"';  // doubled
    At = Quote + 1;
  }
  ALine += '"';
}

// A JSON string of UTF-8 text, escaped as the JSON writer escapes its texts.
void AppendJsonString(std::string& ALine, std::string_view AUtf8) {
  ALine += '"';
  // Start of the bytes not yet copied. Runs without escapes are appended whole when an escape
  // interrupts them, and the last run after the loop.
  size_t Plain = 0;
  for (size_t I = 0; I < AUtf8.size(); ++I) {
    const auto C = static_cast<unsigned char>(AUtf8[I]);
    if (C >= 0x20 && C != '"' && C != '\\') continue;
    ALine.append(AUtf8.data() + Plain, I - Plain);
    Plain = I + 1;
    switch (C) {
      case '"': ALine += "\\\""; break;
      case '\\': ALine += "\\\\"; break;
      case '\n': ALine += "\\n"; break;
      case '\r': ALine += "\\r"; break;
      case '\t': ALine += "\\t"; break;
      default:
        ALine += "\\u00";
        ALine += LowerHexDigit(C >> 4);
        ALine += LowerHexDigit(C & 15);
    }
  }
  ALine.append(AUtf8.data() + Plain, AUtf8.size() - Plain);
  ALine += '"';
}

}  // namespace

// FText is bound to what FValues.Texts() returns, so FValues must stay declared before FText in
// the class: members are initialised in the order of their declaration, not of this list.
TPdxDumpWriter::TPdxDumpWriter(TPdxFile& ATable, TPdxBlobFile* ABlobs, std::string ABlobProblem,
                               const TPdxDumpOptions& AOptions, std::ostream& AErr)
    : FTable(ATable), FOptions(AOptions), FValues(ATable, ABlobs, std::move(ABlobProblem), AOptions, AErr),
      FText(FValues.Texts()) {
  for (int32_t I = 0; I < ATable.FieldCount(); ++I) {
    const uint8_t Type = ATable.FieldInfos(I)->TypeVal();
    FQuotedInLine.push_back(Type == ftDate || Type == ftTime || Type == ftTimestamp);
  }
}

void TPdxDumpWriter::WriteJson(std::ostream& AOut, TPdxRecordCursor& ARecords) {
  const TPdxFileHeaderRecord Header = FTable.Header();
  TJsonWriter Json;
  Json.BeginObject();
  Json.Key(u"recordSize").Number(Header.RecordSize).Key(u"headerSize").Number(Header.HeaderSize);
  Json.Key(u"fileType").Number(Header.FileType).Key(u"fileVersion").Number(Header.FileVersionID);
  Json.Key(u"blockKib").Number(Header.MaxTableSize).Key(u"blocks").Number(Header.FileBlocks);
  Json.Key(u"records").Number(FTable.RecordCount()).Key(u"codePage").Number(FTable.CodePage());
  Json.Key(u"textCodePage").Number(FText.CodePage()).Key(u"fields").BeginArray();
  for (int32_t I = 0; I < FTable.FieldCount(); ++I) {
    const TPdxFieldInfo& Info = *FTable.FieldInfos(I);
    Json.BeginObject().Key(u"name").String(Utf8ToText(FValues.FieldName(I)));
    Json.Key(u"type").Number(Info.TypeVal()).Key(u"typeName").String(Info.TypeName());
    Json.Key(u"size").Number(FTable.FieldLength(I));
    // For a BCD field FieldSize() gives the digits after the point, so the size above is taken
    // from FieldLength() instead.
    if (Info.TypeVal() == ftBCD) Json.Key(u"decimals").Number(Info.FieldSize());
    Json.EndObject();
  }
  Json.EndArray().EndObject();
  std::string Lines = TextToUtf8(Json.Result()) + "\n";
  const int32_t Fields = FTable.FieldCount();
  int32_t Index = 0;
  // Index counts the records this cursor has given, from 0.
  for (const uint8_t* Record; (Record = ARecords.Next()) != nullptr; ++Index) {
    // Texts, dates, blobs in hexadecimal quoted; the rest as they are.
    Lines += '[';
    for (int32_t I = 0; I < Fields; ++I) {
      if (I > 0) Lines += ',';
      // A date or time comes into the line itself, after its opening quote.
      const size_t Mark = Lines.size();
      const bool Quoted = FQuotedInLine[static_cast<size_t>(I)];
      if (Quoted) Lines += '"';
      const TPdxValue& Value = FValues.Read(Index, Record, I, &Lines);
      if (Value.InLine) {
        if (Quoted) Lines += '"';
        continue;
      }
      // The value was not put into the line, so the line is cut back to where the field began.
      // This takes away the opening quote too: a date without a value becomes null, not "null.
      Lines.resize(Mark);
      switch (Value.Kind) {
        case TPdxValueKind::Null: Lines += "null"; break;
        case TPdxValueKind::Bytes:
          Lines += '"';
          AppendHex(Lines, Value.Bytes.data(), Value.Bytes.size());
          Lines += '"';
          break;
        case TPdxValueKind::Text:
          // Only a text not marked Plain goes through the escaping; a Plain one is copied between
          // its quotes unchanged.
          if (!Value.Plain) {
            AppendJsonString(Lines, Value.Text);
            break;
          }
          Lines += '"';
          Lines += Value.Text;
          Lines += '"';
          break;
        default: Lines += Value.Text;
      }
    }
    Lines += "]\n";
    // Tested only between records, so a piece can exceed OutputPiece by most of a record.
    if (Lines.size() >= OutputPiece) {
      AOut.write(Lines.data(), static_cast<std::streamsize>(Lines.size()));
      Lines.clear();
    }
  }
  // What is left since the last piece; with no records, the header line alone.
  AOut.write(Lines.data(), static_cast<std::streamsize>(Lines.size()));
}

void TPdxDumpWriter::WriteCsv(std::ostream& AOut, TPdxRecordCursor& ARecords) {
  std::string Lines;
  const int32_t Fields = FTable.FieldCount();
  for (int32_t I = 0; I < Fields; ++I) {
    if (I > 0) Lines += ',';
    AppendCsvCell(Lines, FValues.FieldName(I));
  }
  Lines += "\r\n";
  int32_t Index = 0;
  for (const uint8_t* Record; (Record = ARecords.Next()) != nullptr; ++Index) {
    for (int32_t I = 0; I < Fields; ++I) {
      if (I > 0) Lines += ',';
      // No mark is kept here, unlike in JSON: the cell comes out right only if Read leaves Lines
      // as it was whenever InLine is false.
      const TPdxValue& Value = FValues.Read(Index, Record, I, &Lines);
      if (Value.InLine) continue;  // a number or a date, as it is
      // Hexadecimal digits hold nothing that needs quotes.
      if (Value.Kind == TPdxValueKind::Bytes) AppendHex(Lines, Value.Bytes.data(), Value.Bytes.size());
      else if (Value.Kind == TPdxValueKind::Text && !Value.Plain) AppendCsvCell(Lines, Value.Text);
      else Lines += Value.Text;  // numbers, true and false; nothing for null
    }
    Lines += "\r\n";
    if (Lines.size() >= OutputPiece) {
      AOut.write(Lines.data(), static_cast<std::streamsize>(Lines.size()));
      Lines.clear();
    }
  }
  AOut.write(Lines.data(), static_cast<std::streamsize>(Lines.size()));
}

void TPdxDumpWriter::Write(std::ostream& AOut, TPdxRecordCursor& ARecords) {
  if (FOptions.Json) WriteJson(AOut, ARecords);
  else WriteCsv(AOut, ARecords);
}

void TPdxDumpWriter::Write(std::ostream& AOut) {
  TPdxRecordCursor Records(FTable);
  Write(AOut, Records);
}

#pragma once
// The forms PdxDump writes stored values in: exact decimals, ISO dates and
// times, hexadecimal bytes.
#include <cstdint>
#include <string>

// The table format's doubles (Number, Timestamp, and Currency as the dump
// reads it): most significant byte first, the sign bit set for values of 0
// and above, every bit inverted below 0.
double DecodeDouble(const uint8_t* ABytes);

// The shortest text that reads back as AValue.
std::string NumberText(double AValue);

// A date's day count (day 1 is 0001-01-01) as YYYY-MM-DD; outside the years
// 1 to 9999 as "day:N", N the count.
std::string DateText(int64_t ADay);
// A time of day in milliseconds as hh:mm:ss[.mmm]; outside the day as
// "ms:N", N the count.
std::string TimeText(int64_t AMilliseconds);
// A timestamp's millisecond count (day 1 starts at 0) as
// YYYY-MM-DDThh:mm:ss[.mmm]; outside the years 1 to 9999 as "ms:N".
std::string TimestampText(double AMilliseconds);

// A BCD field's 17 stored bytes as an exact decimal number with ADecimals
// digits after the point; false when a digit is not decimal or ADecimals is
// more than its 32 digits.
bool BcdText(const uint8_t* ABytes, int ADecimals, std::string& AText);
// The same appended to AText; nothing appended when false.
bool AppendBcd(std::string& AText, const uint8_t* ABytes, int ADecimals);

// Two lower-case hexadecimal digits a byte.
std::string HexText(const uint8_t* ABytes, size_t ACount);

// The same forms appended to AText, for the dump's lines, which are made
// without a string a value.
void AppendInteger(std::string& AText, int64_t AValue);
void AppendNumber(std::string& AText, double AValue);
void AppendDate(std::string& AText, int64_t ADay);
void AppendTime(std::string& AText, int64_t AMilliseconds);
void AppendTimestamp(std::string& AText, double AMilliseconds);
void AppendHex(std::string& AText, const uint8_t* ABytes, size_t ACount);

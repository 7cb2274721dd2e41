#pragma once
// The digit of a number's lowest four bits, for the places that spell
// numbers or bytes in hexadecimal.

constexpr char UpperHexDigit(unsigned AValue) { return "0123456789ABCDEF"[AValue & 15]; }
constexpr char LowerHexDigit(unsigned AValue) { return "0123456789abcdef"[AValue & 15]; }

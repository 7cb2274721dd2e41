#pragma once
// Standard output written as the bytes given: Windows would otherwise turn
// every LF into CRLF.
void WriteStdoutAsBytes();

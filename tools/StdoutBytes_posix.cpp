#include "tools/StdoutBytes.h"

// Standard output carries bytes as they are.
void WriteStdoutAsBytes() {}

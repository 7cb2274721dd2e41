/*
 * Sets the stdout descriptor to binary mode; call before writing output.
 */
#include "tools/StdoutBytes.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

void WriteStdoutAsBytes() { _setmode(_fileno(stdout), _O_BINARY); }

/*
 * Asks the C runtime's _isatty, which is nonzero for character devices.
 */
#include "tools/StderrTerminal.h"

#include <io.h>

#include <cstdio>

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

#pragma once
// PdxDump: a Paradox table's fields and records as their authors stored
// them, as CSV or as JSON lines. The program's whole work, apart from its entry, so that tests
// run it in-process on both targets.
#include <ostream>
#include <vector>

#include "core/Text.h"

// Runs PdxDump with its parameters; the exit code: 0; 1 when values could
// not be read (each told on AErr); 2 after a one-line message on AErr for a
// usage error or a file that is not a readable table.
int RunPdxDump(const std::vector<Text>& AArguments, std::ostream& AOut, std::ostream& AErr);

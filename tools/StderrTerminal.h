#pragma once
// Whether standard error is a terminal, where a person watches it.
bool StderrIsTerminal();

#pragma once
// A process started by a caller that waits for it to end: the caller alone
// holds the writing end of its standard input, a pipe nobody writes to, and
// alone reads its standard output. Tied to that caller, the process goes
// when the caller goes, however it ended (killed too), and a program it
// holds for a start goes with it.

namespace platform {

// From now on this process ends at once, without a word and with exit
// code 1, once its caller is gone: watched for while it waits (a box, the
// launch lock, a process's end, a program run to its end), and checked
// before it writes a setting, lets a program run, or asks one to close or
// ends it. So a caller killed while this process asks leaves no box behind,
// and nothing is written, started or closed for a caller that is gone.
void EndWithCaller();

// The check before such an effect, for the platform's own code: ends this
// process now when it is tied and its caller is gone; nothing otherwise.
void EndIfCallerGone();

}  // namespace platform

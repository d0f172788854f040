// The answer on standard output, checked: a write of it that fails (a full
// disk, a device that takes nothing) is an error of the program, told on
// standard error, not an answer lost in silence. A reader that went away (a
// closed pipe, as `| head` leaves it) is no error: the program ends quietly,
// as it would by SIGPIPE.

#ifndef ORVANTA_BASE_STANDARD_OUTPUT_H_
#define ORVANTA_BASE_STANDARD_OUTPUT_H_

#include <string_view>

namespace orvanta::base {

// From now on std::cout writes into C's stdout, in order with printf, as it
// does by default, and remembers the error of the first write that fails.
// Call it first thing in main.
void watch_standard_output();

// Flushes standard output and checks every write to it since the start.
// Returns `status` when all went out or the reader had gone (EPIPE), else
// prints "<program>: error: writing the answer: <reason>" on standard
// error and returns 1 (or `status` when that already says a failure).
int end_standard_output(std::string_view program, int status);

}  // namespace orvanta::base

#endif  // ORVANTA_BASE_STANDARD_OUTPUT_H_

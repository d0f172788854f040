// The reader of the settings document: the JSON dialect that the host's own
// reader (Python's json module) reads, so that the run sees what the host
// wrote.
//
// Grammar: blanks are space, tab, LF and CR; numbers are
// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][-+]?[0-9]+)?, an integer (no fraction,
// no exponent) of any size kept exactly, any other number the nearest double
// (1E400 is infinity, 1e-400 zero); the words null, true, false, NaN,
// Infinity and -Infinity; texts in double quotes with the escapes \" \\ \/
// \b \f \n \r \t and \uXXXX (a surrogate pair makes one character), no raw
// control character inside; arrays; objects, whose members keep their first
// position and take their last value when a name repeats. Nothing but
// blanks may follow the document.
//
// Two departures from the host's reader, both sound: a leading UTF-8
// byte-order mark is skipped, and a lone surrogate escape is refused (a
// UTF-8 text cannot hold it). Nesting deeper than kMaxSettingsDepth is
// refused with an error, where the host's reader raises a RecursionError.
// The reader itself is not recursive.

#ifndef ORVANTA_STRATEGY_SETTINGS_SETTINGS_READER_H_
#define ORVANTA_STRATEGY_SETTINGS_SETTINGS_READER_H_

#include <string>
#include <string_view>

#include "strategy/settings/settings_value.h"

namespace orvanta {

// The one document that `text`, the bytes of a file, holds. Fails with
// std::invalid_argument naming `source`: bytes that are not UTF-8 give their
// byte offset; text that is not one document says what is wrong and its line,
// column (in characters, from 1) and byte offset.
SettingsValue read_settings_document(std::string_view text, const std::string& source);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_SETTINGS_SETTINGS_READER_H_

// The whole-number options of the subcommands: a count, a seed or the
// progression factor, checked as decimal digits before CLI11 converts them.

#ifndef ORVANTA_CLI_WHOLE_NUMBER_H_
#define ORVANTA_CLI_WHOLE_NUMBER_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace orvanta::cli {

// What a whole number from `least` to `most` must be, as a refusal says it:
// "a whole number from 1 to 400", or "0" where the range holds one number.
std::string whole_number_wanted(std::uint64_t least, std::uint64_t most);

// Checks that an option's text is a whole number from `least` to `most` in
// decimal digits, before CLI11 converts it (which would wrap a negative
// number or saturate one beyond 64 bits): "must be a whole number from 0 to
// 18446744073709551615, not '-1'".
CLI::Validator whole_number(std::uint64_t least, std::uint64_t most);

// whole_number for a count held in a long long: 0 or more.
CLI::Validator whole_count();

// The progression factor of every subcommand: a whole number from 1 to
// kMostProg.
inline constexpr std::uint64_t kMostProg = 1000000;
CLI::Validator prog_number();

// A pocket of the wheel, for each value of --spins: a whole number from 0
// to 36 ("each pocket must be a whole number from 0 to 36, not 'x'").
CLI::Validator pocket_number();

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_WHOLE_NUMBER_H_

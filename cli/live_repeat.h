// `orvanta live --repeat`: the options a recorded run's row gives, and the
// options a run needs unless that row gives them. The reader itself,
// apply_repeat, is declared with the options (live_options.h).

#ifndef ORVANTA_CLI_LIVE_REPEAT_H_
#define ORVANTA_CLI_LIVE_REPEAT_H_

namespace orvanta::cli {

// The options that a recorded run's row gives when --repeat repeats it.
inline constexpr const char* kRepeatedOptions[] = {
    "--seed",          "--casino",    "--table",
    "--currency",      "--base-unit", "--initial-balance",
    "--goal",          "--max-loss",  "--prog",
    "--mode",          "--pause",     "--pause-time",
    "--live-stats",    "--light",     "--real-time",
    "--settings-file", "--number"};
// The options a run needs unless --repeat gives them.
inline constexpr const char* kNeededOptions[] = {"--base-unit", "--initial-balance", "--goal",
                                                 "--max-loss"};

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_LIVE_REPEAT_H_

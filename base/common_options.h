// The words of the options that both programs, orvanta and
// Add_strategy_Orvanta, take alike: one wording and one case in each help,
// and so in each man page, which is made from the help.

#ifndef ORVANTA_BASE_COMMON_OPTIONS_H_
#define ORVANTA_BASE_COMMON_OPTIONS_H_

namespace orvanta {

inline constexpr char kHelpOptionText[] = "Print this help message and exit";
inline constexpr char kVersionOptionText[] = "Print the version and exit";

}  // namespace orvanta

#endif  // ORVANTA_BASE_COMMON_OPTIONS_H_

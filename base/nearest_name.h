// The name nearest to a mistyped word, for "did you mean ...?": of both
// programs' options, subcommands and choices.

#ifndef ORVANTA_BASE_NEAREST_NAME_H_
#define ORVANTA_BASE_NEAREST_NAME_H_

#include <optional>
#include <string>
#include <vector>

namespace orvanta::base {

// Of `known`, the name nearest to `word` by edit distance (a letter put in,
// taken out, changed, or two neighbours swapped; a change of case alone
// counts half), if it is near enough to be what was meant: at most a third
// of the word's letters differ, the dashes of an option being no letters.
// The first such name on a tie.
std::optional<std::string> nearest_name(const std::string& word,
                                        const std::vector<std::string>& known);

}  // namespace orvanta::base

#endif  // ORVANTA_BASE_NEAREST_NAME_H_

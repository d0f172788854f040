// The name meant by a mistyped word: of options, subcommands and choices.

#include "base/nearest_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::base {
namespace {

// Each row pairs a typed word with the list it is looked up in, so one loop covers both the words
// that must find a name and those that must find none.
TEST(NearestName, NamesTheOneMeantAndNothingFarOff) {
  const std::vector<std::string> casinos = {"BCGame", "Shuffle", "Simulated Casino", "Stake_com",
                                            "Stake_us"};
  const std::vector<std::string> options = {"--check", "--help", "--version", "-h", "-V"};
  const std::vector<std::string> modes = {"Agressive", "Conservative"};
  const std::vector<std::string> commands = {"simulate", "percentage", "odds", "odds-map"};
  struct Case {
    const char* name;
    const char* word;
    const std::vector<std::string>& known;
    const char* meant;  // nullptr: none near enough
  };
  // "--x" shares its dashes with three options and still must match nothing; "odds-mp" is one
  // letter short of "odds-map" but three too long for "odds".
  const Case cases[] = {
      {"a change of case alone", "stake_com", casinos, "Stake_com"},
      {"case and a letter", "stake_cmo", casinos, "Stake_com"},
      {"a letter left out", "--chek", options, "--check"},
      {"two letters swapped", "--hlep", options, "--help"},
      {"a letter left out of a mode", "Conservatve", modes, "Conservative"},
      {"the dashes are no letters", "--x", options, nullptr},
      {"far off", "wheel", commands, nullptr},
      {"the nearer of two", "odds-mp", commands, "odds-map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto near = nearest_name(c.word, c.known);
    if (c.meant == nullptr) {
      // The name is streamed only when the expectation fails, which is when the optional holds
      // one.
      EXPECT_FALSE(near.has_value()) << *near;
    } else {
      // Fatal, because the next line dereferences the optional.
      ASSERT_TRUE(near.has_value());
      EXPECT_EQ(*near, c.meant);
    }
  }
}

}  // namespace
}  // namespace orvanta::base

// The embedded host's table catalogue.

#include "simhost/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace orvanta::simhost {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// Looks chips up by casino, table and currency, in the built-in catalogue and in small JSON texts
// given to the parser. A name the catalogue lacks and a text of the wrong shape both end in
// std::invalid_argument. A CatalogueTable takes its three names once and must then answer as the
// catalogue does for them.
TEST(Catalogue, EveryTableHasChipsAndAStreetLimit) {
  const Catalogue& catalogue = Catalogue::builtin();
  const auto lines = catalogue.describe();
  ASSERT_FALSE(lines.empty());
  const auto& default_chips =
      catalogue.get_base_units(kDefaultCasino, kDefaultTable, kDefaultCurrency);
  EXPECT_FALSE(default_chips.empty());
  EXPECT_GE(catalogue.table(kDefaultCasino, kDefaultTable).max_bets.size(), 3u);
}

TEST(Catalogue, UnknownNamesSayWhatIsKnown) {
  const Catalogue& catalogue = Catalogue::builtin();
  struct Case {
    std::string casino, table, currency, message;
  };
  // Each case has one wrong name beside two good ones, so the message shows which lookup refused.
  const Case kCases[] = {
      {"Nowhere", kDefaultTable, kDefaultCurrency, "unknown casino \"Nowhere\""},
      {kDefaultCasino, "Nowhere", kDefaultCurrency, "unknown table of Simulated Casino"},
      {kDefaultCasino, kDefaultTable, "XYZ", "unknown currency of Simulated Casino"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    // The quote mark after the colon makes the message go on to a quoted name.
    EXPECT_THAT(
        [&] { catalogue.get_base_units(c.casino, c.table, c.currency); },
        ThrowsMessage<std::invalid_argument>(AllOf(HasSubstr(c.message), HasSubstr("known: \""))));
  }
}

TEST(Catalogue, ParsesItsOwnShapeAndRefusesOthers) {
  const Catalogue parsed = Catalogue::parse(
      R"({"casinos": {"C": {"T": {"max_bets": [1, 2, 3], "chips": {"EUR": [0.5, 0.1]}}}}})");
  // The chips keep the order of the text, 0.5 before 0.1; a sorted list would fail.
  EXPECT_EQ(parsed.get_base_units("C", "T", "EUR"), (std::vector<double>{0.5, 0.1}));
  EXPECT_THROW(Catalogue::parse(R"({"casinos": {"C": {"T": {"chips": {}}}}})"),
               std::invalid_argument);
  // With max_bets present, the refusal has to come from its single entry or the empty chips.
  EXPECT_THROW(Catalogue::parse(R"({"casinos": {"C": {"T": {"max_bets": [1], "chips": {}}}}})"),
               std::invalid_argument);
  EXPECT_THROW(Catalogue::parse("not json"), std::invalid_argument);
}

TEST(CatalogueTable, AnswersWithTheChipsOfItsTable) {
  CatalogueTable table(Catalogue::builtin(), kDefaultCasino, kDefaultTable, kDefaultCurrency);
  EXPECT_EQ(table.get_base_units(),
            Catalogue::builtin().get_base_units(kDefaultCasino, kDefaultTable, kDefaultCurrency));
}

}  // namespace
}  // namespace orvanta::simhost

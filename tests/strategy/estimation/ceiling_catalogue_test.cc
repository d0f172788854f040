// No rule that `orvanta advise` ranks beats the ceiling on its bet: on every
// table of the catalogue, for every chip, prog 2 to 8 and both modes, the
// live rule's exact chance of the goal is at most the ceiling on the ten
// streets worked out on that chip with the table's limit per street.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "simhost/catalogue.h"
#include "strategy/estimation/ceiling.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/live_money.h"

namespace orvanta {
namespace {

struct RunCase {
  double initial_balance, goal, max_loss;
};

constexpr RunCase kRuns[] = {{100, 10, 50}, {200, 30, 150}, {60, 25, 60}, {80, 40, 20}};

TEST(CeilingCatalogueTest, NoRankedRuleBeatsTheCeilingOnItsBet) {
  const simhost::Catalogue& catalogue = simhost::Catalogue::builtin();
  const simhost::Catalogue::Names names = catalogue.names();
  int compared = 0;
  for (const std::string& casino : names.casinos) {
    for (const std::string& table : names.tables) {
      const simhost::TableEntry* entry = nullptr;
      try {
        entry = &catalogue.table(casino, table);
      } catch (const std::invalid_argument&) {
        continue;  // not a table of this casino
      }
      const double max_street = entry->max_bets.at(2);
      for (const auto& [currency, chips] : entry->chips) {
        for (const double chip : chips) {
          for (const RunCase& run : kRuns) {
            const std::string name = casino + " / " + table + " / " + currency + ", chip " +
                                     std::to_string(chip) + ", " +
                                     std::to_string(run.initial_balance) + "/" +
                                     std::to_string(run.goal) + "/" + std::to_string(run.max_loss);
            SCOPED_TRACE(name);
            const Ceiling ceiling = ceiling_on_ten_streets(
                {chip, run.initial_balance, run.goal, run.max_loss, max_street});
            for (long long prog = 2; prog <= 8; ++prog) {
              for (const std::string_view mode : {kAgressive, kConservative}) {
                const LiveMoneyRule rule = live_rule(chip, prog, mode, run.initial_balance,
                                                     run.goal, run.max_loss, max_street);
                LiveOdds odds;
                try {
                  odds = live_odds(rule, 2'000'000);
                } catch (const std::length_error&) {
                  continue;  // refused by advise too
                }
                EXPECT_LE(odds.won, ceiling.chance + 1e-12) << "prog " << prog << ", " << mode;
                ++compared;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 500);
}

}  // namespace
}  // namespace orvanta

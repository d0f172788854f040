/*
 * Runs the whole strategy from checked amounts to the final report. Start-up fills the shared run
 * state with settings, screen size, table limit and the rounded money rule; then a hold lasts
 * while the table is dimmed, and the statistics window opens if wanted. Each pass of the loop
 * first tests whether the next round may be played, then waits for bets, pauses if due, chooses
 * streets, places and settles. All steps communicate through that one state, so their order
 * matters. An exception from any step leaves the loop and skips the closing records.
 */
#include "strategy/live/live_run.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "strategy/live/internal/pause.h"
#include "strategy/live/internal/placement.h"
#include "strategy/live/internal/run_checks.h"
#include "strategy/live/internal/run_end.h"
#include "strategy/live/internal/run_state.h"
#include "strategy/live/internal/settlement.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/live_money.h"
#include "strategy/rules/mail_address.h"
#include "strategy/rules/money.h"

namespace orvanta {

namespace live_internal {

void RunState::centre_clicks() {
  const double x = screen.width / 2.0;
  const double y = screen.height / 2.0;
  table_services().click_at(x, y);
  clock().sleep(kCentreClickSeconds);
  table_services().click_at(x, y);
}

void RunState::refresh_graph(std::string_view label, double stake) {
  live_graph->update_graph(label, spins, balances, stake);
  live_graph->keep_alive();
}

void RunState::wait_until(bool (TableServices::*question)(), const char* waited_for) {
  TableServices& services = table_services();
  for (long long waits = 0; !(services.*question)(); ++waits) {
    // The limit is tested after a false answer and before sleeping, so 3600 waits of 0.5 s, 1800 s
    // in all, are followed by one last question before giving up.
    if (waits == kMostAnswerWaits) throw std::runtime_error(waited_for);
    clock().sleep(kAnswerWaitSeconds);
  }
}

namespace {

// Returns the sender address of the report, checked before the table is
// asked anything; read after the settings, as the records are made last.
std::string start_up(RunState& state, double initial_balance, double goal, double max_loss,
                     const std::optional<RunSettings>& number) {
  state.start = state.clock().now();
  // The settings are read from the host's environment only when the caller passed none.
  state.number = number ? *number : read_in_settings(state.host.env, state.clock());
  // The settings file may hold them: checked once read, before the table.
  check_settings(state.number, state.number_extra);
  std::string from_addr = support_address(state.host.env);
  state.screen = state.host.pointer.screen_size();
  state.max_street = state.table_services().max_street();
  LiveMoneyRule rule =
      live_money_rule(state.base_unit, state.number.prog, state.number.option == kConservative,
                      initial_balance, goal, max_loss, state.max_street);
  // The rule was built from the whole-number prog; a real one replaces it here, before the
  // starting money is derived. With a prog of 2 and a real prog of 1.5, the factor is 1.5.
  rule.prog_factor = state.prog_factor();
  state.initial_balance = rule.initial_balance;
  // The table lays only what the balance holds: the floor is never below 0.
  state.max_loss = live_loss_limit_on_table(rule.initial_balance, rule.max_loss);
  state.goal = rule.goal;
  const LiveMoney money = live_money_start(rule);
  state.initial_balance_1 = money.initial_balance_1;
  state.balance = money.balance;
  state.Level = money.Level;
  state.bet_amount = money.bet_amount;
  return from_addr;
}

// While the table is dimmed (the host's is_light), play does not start; the
// table is muted once and the user told twice.
void pre_play_hold(RunState& state) {
  TableServices& table_services = state.table_services();
  bool mute_called = false;
  bool message_told = false;
  while (table_services.is_light()) {
    if (!mute_called) {
      table_services.mute();
      mute_called = true;
    }
    if (!message_told) {
      table_services.speak_message();
      state.clock().sleep(kMessageRepeatSeconds);
      table_services.speak_message();
      message_told = true;
    }
  }
}

void open_window(RunState& state) {
  state.live_graph = state.host.graphs.create(kLiveStatsTitle, kDisplayName, kLiveStatsIcon,
                                              state.initial_balance);
  // The opening point is passed in temporary lists and not stored in the run's series, since the
  // first round records the same point, spin 0 with the initial balance, itself.
  state.live_graph->update_graph(kPlayLabel, std::vector<long long>{0},
                                 std::vector<double>{state.initial_balance}, 0);
  state.live_graph->keep_alive();
}

bool round_allowed(const RunState& state) { return !loop_end(state); }

// A round starts only once the table takes bets, so every round places
// and is settled on one spin.
void play_round(RunState& state) {
  // Cleared every round, so a pause affects the placement of only the round it falls in.
  state.paused = false;
  state.wait_until(&TableServices::can_I_bet, kNoBetsTaken);
  // Records the settled rounds so far with the balance before this stake. A round that laid
  // nothing does not advance the counter, so the next pass records the same number again.
  state.spins.push_back(state.spin - 1);
  state.balances.push_back(state.balance);
  if (state.liveStats) state.refresh_graph(kPlayLabel, state.bet_amount);
  state.centre_clicks();
  // The pause comes first because the street choice observes the table afresh after one, and the
  // placement then needs both the streets and the paused flag. Settlement reads what the placement
  // recorded as laid.
  pause_step(state);
  choose_streets(state);
  place_bet(state);
  settle_round(state);
}

}  // namespace

}  // namespace live_internal

std::string support_address(Env& env) {
  std::optional<std::string> address = env.get_variable(kSupportAddressVariable);
  // An unset variable and an empty one both give the default; only an address that was really
  // given is checked.
  if (!address || address->empty()) return kDefaultSupportAddress;
  check_mail_address(*address, kSupportAddressVariable);
  return *address;
}

void Orvanta_Strategy(LiveServices& host, std::string_view casino, std::string_view table,
                      double base_unit, double initial_balance, double goal, double max_loss,
                      const std::optional<RunSettings>& number, bool liveStats,
                      const HostSettings& extra) {
  using namespace live_internal;
  // Runs before the state exists, so bad amounts are refused before the clock, the settings or the
  // table are touched.
  check_amounts(base_unit, initial_balance, goal, max_loss);
  RunState state(host, casino, table, base_unit, liveStats);
  // The extra values belong to the caller's settings. When these come from the file instead, the
  // extras are ignored, and the file's prog sets the stakes.
  if (number) state.number_extra = extra;
  const std::string from_addr = start_up(state, initial_balance, goal, max_loss, number);
  // The rule is rebuilt from the state after start-up, so the observer gets the rounded amounts
  // and the adjusted loss limit, not the caller's raw figures.
  state.tell(&LiveObserver::run_started, RunStarted{money_rule(state)});
  pre_play_hold(state);
  if (state.liveStats) open_window(state);
  while (round_allowed(state)) play_round(state);
  end_run(state, from_addr);
}

}  // namespace orvanta

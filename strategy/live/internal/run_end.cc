/*
 * Decides whether the loop may go on and closes the run once it may not. The loop test sets the
 * balance against the larger of the rule's next stake and what the table would lay for it. The
 * closing step completes the two series, names the outcome, tells the observer, and then hands
 * records, report and window to the host in a fixed order.
 */
#include "strategy/live/internal/run_end.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "strategy/live/internal/placement.h"
#include "strategy/live/internal/settlement.h"
#include "strategy/rules/money.h"

namespace orvanta::live_internal {

std::string format_date(const LocalDate& date) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
  return text;
}

std::optional<LoopEnd> loop_end(const RunState& state) {
  // The placement figure is per street, hence the factor of ten: if the stake is 1.00 but the
  // chips would lay 0.15 a street, 1.50 is at risk.
  const double at_risk = live_staked(state.bet_amount, round2(10 * next_round_laid(state)));
  return live_loop_end(money_rule(state), state.balance, at_risk, at_risk);
}

void end_run(RunState& state, std::string_view from_addr) {
  TableServices& table_services = state.table_services();
  state.spins.push_back(state.spin);
  state.balances.push_back(state.balance);
  if (state.liveStats) state.refresh_graph(kPlayLabel, 0);

  const std::string_view outcome_name = run_outcome(state.balance, state.initial_balance,
                                                    state.goal, state.max_loss, state.bet_amount);
  const std::string outcome(outcome_name);
  // The spin counter already names the round that was not played, so one less is the number
  // settled; a run that ends before its first round reports 0.
  state.tell(&LiveObserver::run_ended,
             RunEnded{outcome_name,
                      loop_end(state),
                      state.spin - 1,
                      state.balance,
                      money_rule(state),
                      {state.balance, state.initial_balance_1, state.Level, state.bet_amount}});
  const double end = state.clock().now();
  // Whole seconds, the fraction dropped.
  const HostValuePtr total_time =
      table_services.format_time(static_cast<long long>(std::trunc(end - state.start)));
  const std::string formatted_date = format_date(state.clock().today());

  table_services.save_balance(state.spins);
  table_services.save_balance(state.balances);
  table_services.save_data(RunRecord{formatted_date, state.base_unit, state.initial_balance,
                                     state.goal, state.balance, outcome, total_time});
  table_services.send_email(RunReport{outcome, state.base_unit, state.initial_balance,
                                      state.balance, state.goal, total_time},
                            from_addr);
  // Comes last because the window passes to the user here, when the records and the report have
  // already been handed over.
  if (state.liveStats) state.live_graph->run();
}

}  // namespace orvanta::live_internal

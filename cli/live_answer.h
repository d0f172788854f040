// The answer of `orvanta live`: why the run ended, in words with its
// figures; its outcome, balance, rounds and files in lines or as one JSON
// object; and, with --report, its page.

#ifndef ORVANTA_CLI_LIVE_ANSWER_H_
#define ORVANTA_CLI_LIVE_ANSWER_H_

#include <cstdint>
#include <optional>
#include <string>

#include "cli/live_host.h"
#include "cli/live_options.h"
#include "simhost/embedded_host.h"
#include "simhost/run_records.h"
#include "strategy/host/table_services.h"
#include "strategy/live/live_events.h"
#include "strategy/settings/settings_file.h"

namespace orvanta::cli {

// The outcomes of a run that did not reach its end, as runs.csv has them.
inline constexpr char kInterrupted[] = "Interrupted";  // stopped by a signal
inline constexpr char kFailed[] = "Failed";            // stopped by an error

// The stake that lay on the table, unsettled, when a signal stopped the run.
struct StakeLeft {
  long long round;  // the round it was laid for
  double amount;
  // True: the round was staked, laid in full and debited; false: its
  // placement was cut short, and this is what of it lay on the table.
  bool staked;
};

// How a run stopped by a signal stood: the signal, the rounds it settled
// and the stake it left on the table, if any.
struct RunStop {
  int signal;
  long long rounds;
  std::optional<StakeLeft> left;
  // The round staked whose spin the table settled after the run stopped
  // waiting for it, which the run did not settle; 0: none.
  long long settled_by_table = 0;
};

// Why the run ended, from the end the run tells (its outcome, its money
// rule and the stake it did not play); for a run stopped by a signal, from
// the rounds it told staked and settled and what lay on the table then.
class EndReason final : public LiveObserver {
 public:
  // `in_full` false: only the short sentence, as for a run whose settings
  // came from the settings file.
  explicit EndReason(bool in_full) : in_full_(in_full) {}
  void round_staked(const StakedRound& round) override { staked_ = round; }
  void round_settled(const SettledRound& round) override;
  void run_ended(const RunEnded& end) override { end_ = end; }

  // The run was stopped by `signal` with `on_table` lying on the table's
  // streets and black (the table's own figure, which a placement cut
  // short leaves there too).
  void stopped(int signal, double on_table);
  // Set once stopped() was told.
  const std::optional<RunStop>& stop() const { return stop_; }

  // Why a run with `outcome` (its record's) and `balance` ended, with its
  // figures in `currency`; a shorter sentence for a run stopped by an
  // error, without the run's end, or not told in full. A run stopped by a
  // signal says after how many rounds and what it left on the table, once
  // stopped() was told.
  std::string reason(const std::string& outcome, double balance, long long rounds,
                     const std::string& currency) const;

 private:
  std::string stopped_reason(double balance, const std::string& currency) const;

  bool in_full_;
  std::optional<RunEnded> end_;
  long long settled_ = 0;
  std::optional<StakedRound> staked_;  // the latest, until it is settled
  std::optional<RunStop> stop_;
};

// What the answer tells of a run that has its record.
struct RunAnswer {
  const simhost::RunRecords& records;
  const RunRecord& record;
  std::string duration;
  long long rounds;
};

// The answer of the run on `table`, stopped by the signal `stopped_by` (0:
// none); std::logic_error when the run has no record.
RunAnswer run_answer(const simhost::SimulatedTable& table, int stopped_by);

// The clicks the table refused, on stderr.
void tell_refusals(const simhost::SimulatedTable& table, bool full);

// The answer as one JSON object; for a run stopped by a signal (`stop`)
// with the signal and the stake it left on the table.
void print_json_answer(const LiveOptions& options, std::optional<std::uint64_t> seed,
                       simhost::EmbeddedHost& host, const RunAnswer& answer,
                       const std::string& end_reason, const simhost::ChanceNow& chance,
                       const std::optional<RunStop>& stop);

// The answer in lines: why it ended, the final balance (and the stake that
// a run stopped by a signal left on the table), the rounds and the files.
void print_plain_answer(const LiveOptions& options, simhost::EmbeddedHost& host,
                        const RunAnswer& answer, const std::string& end_reason,
                        const std::optional<RunStop>& stop);

// Writes the run's report page and names it. Under the run's id, made new:
// report-N.html, or report-N-2.html when a file of that name was left there.
// Its odds at the start are those of `chance`, the chain the run's chance
// of the goal now was worked out on.
void write_report(const LiveOptions& options, const std::optional<RunSettings>& number,
                  simhost::EmbeddedHost& host, const std::string& end_reason,
                  const RunChance& chance);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_LIVE_ANSWER_H_

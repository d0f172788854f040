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

// Why the run ended, from the end the run tells (its outcome, its money
// rule and the stake it did not play).
class EndReason final : public LiveObserver {
 public:
  // `in_full` false: only the short sentence, as for a run whose settings
  // came from the settings file.
  explicit EndReason(bool in_full) : in_full_(in_full) {}
  void run_ended(const RunEnded& end) override { end_ = end; }

  // Why a run with `outcome` (its record's) and `balance` ended, with its
  // figures in `currency`; a shorter sentence for a run stopped by a
  // signal or an error, without the run's end, or not told in full.
  std::string reason(const std::string& outcome, double balance, long long rounds,
                     const std::string& currency) const;

 private:
  bool in_full_;
  std::optional<RunEnded> end_;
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

// The answer as one JSON object.
void print_json_answer(const LiveOptions& options, std::optional<std::uint64_t> seed,
                       simhost::EmbeddedHost& host, const RunAnswer& answer,
                       const std::string& end_reason, const simhost::ChanceNow& chance);

// The answer in lines: why it ended, the final balance, the rounds and the
// files.
void print_plain_answer(const LiveOptions& options, simhost::EmbeddedHost& host,
                        const RunAnswer& answer, const std::string& end_reason);

// Writes the run's report page and names it. Under the run's id, made new:
// report-N.html, or report-N-2.html when a file of that name was left there.
// Its odds at the start are those of `chance`, the chain the run's chance
// of the goal now was worked out on.
void write_report(const LiveOptions& options, const std::optional<RunSettings>& number,
                  simhost::EmbeddedHost& host, const std::string& end_reason,
                  const RunChance& chance);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_LIVE_ANSWER_H_

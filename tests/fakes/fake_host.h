// A scripted, recording host for live-run tests: table services and the
// statistics window write every call, with its arguments, into one log
// shared with the virtual clock's sleeps, so tests assert the order of host
// calls and the waits between them. Answers come from scripts; a script that
// runs out answers a default, except result_check, which fails so that a
// test cannot loop for ever. The clock and the pointer are the embedded
// host's; the environment is a temporary folder (temp_app_data.h).

#ifndef ORVANTA_TESTS_FAKES_FAKE_HOST_H_
#define ORVANTA_TESTS_FAKES_FAKE_HOST_H_

#include <charconv>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "simhost/recording_pointer.h"
#include "simhost/virtual_clock.h"
#include "strategy/host/live_graph.h"
#include "strategy/host/table_services.h"
#include "strategy/live/live_run.h"
#include "tests/fakes/temp_app_data.h"

namespace orvanta::fakes {

// Shortest text that reads back as the same double: 0.1, 97.2, 463.7272.
inline std::string num(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

template <class T>
std::string list(const std::vector<T>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) text += ",";
    text += num(static_cast<double>(values[i]));
  }
  return text + "]";
}

struct Call {
  double at;  // virtual time when the call was made
  std::string text;
};

class CallLog {
 public:
  explicit CallLog(simhost::VirtualClock& clock) : clock_(clock) {
    clock_.on_sleep([this](double seconds) { add("sleep(" + num(seconds) + ")"); });
  }
  void add(std::string text) { calls_.push_back({clock_.now(), std::move(text)}); }
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Call& c : calls_) out.push_back(c.text);
    return out;
  }
  void clear() { calls_.clear(); }

 private:
  simhost::VirtualClock& clock_;
  std::vector<Call> calls_;
};

// A chip of the host's: its value only.
struct FakeChip final : HostValue {
  explicit FakeChip(double v) : value(v) {}
  double value;
};
inline double chip_value(const HostValuePtr& chip) {
  return dynamic_cast<const FakeChip&>(*chip).value;
}

// The duration text of format_time.
struct FakeDuration final : HostValue {
  explicit FakeDuration(long long s) : seconds(s) {}
  long long seconds;
};

// A failure of the host's own kind, which must reach the caller unchanged.
struct HostFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FakeTable final : public TableServices {
 public:
  explicit FakeTable(CallLog& log) : log_(log) {}

  // Scripts.
  std::deque<bool> is_light_answers;         // then false
  std::deque<bool> can_I_bet_answers;        // then true
  std::deque<bool> bet_time_closed_answers;  // then true
  std::deque<int> results;                   // result_check; throws when empty
  std::vector<double> chips{0.1, 0.5, 1};
  double max_street_value = 100;
  // find_best_combination: by default one chip of exactly the amount, and
  // nothing for an amount that is not positive.
  std::function<std::vector<std::pair<double, long long>>(double)> combination = [](double amount) {
    return amount > 0 ? std::vector<std::pair<double, long long>>{{amount, 1}}
                      : std::vector<std::pair<double, long long>>{};
  };

  // stakes_on_streets: by default the host cannot tell (empty).
  std::function<std::optional<StreetStakes>()> stakes;

  // What the records received.
  std::vector<std::vector<double>> saved_balances;
  std::optional<RunRecord> record;
  std::optional<RunReport> report;
  std::string from_addr;

  std::vector<double> get_base_units() override {
    enter("get_base_units()");
    return chips;
  }
  HostValuePtr base_unit_chip(std::size_t position) override {
    // No table action: not logged.
    return std::make_shared<FakeChip>(chips.at(position));
  }
  double max_street() override {
    enter("max_bets()");
    return max_street_value;
  }
  bool is_light() override {
    enter("is_light()");
    return pop(is_light_answers, false);
  }
  void mute() override { enter("mute()"); }
  void speak_message() override { enter("speak_message()"); }
  bool can_I_bet() override {
    enter("can_I_bet()");
    return pop(can_I_bet_answers, true);
  }
  bool bet_time_closed() override {
    enter("bet_time_closed()");
    return pop(bet_time_closed_answers, true);
  }
  void click_at(double x, double y) override { enter("click_at(" + num(x) + "," + num(y) + ")"); }
  void click_at_base_unit(const HostValuePtr& chip, double balance,
                          double initial_balance) override {
    enter("click_at_base_unit(" + num(chip_value(chip)) + "," + num(balance) + "," +
          num(initial_balance) + ")");
  }
  std::vector<ChipCount> find_best_combination(double amount) override {
    enter("find_best_combination(" + num(amount) + ")");
    std::vector<ChipCount> out;
    for (const auto& [value, count] : combination(amount)) {
      out.push_back({std::make_shared<FakeChip>(value), count, value});
    }
    return out;
  }
  void click_on_triple(int street_number) override {
    enter("click_on_triple(" + std::to_string(street_number) + ")");
  }
  void click_at_repeat(double initial_balance) override {
    enter("click_at_repeat(" + num(initial_balance) + ")");
  }
  void click_at_double(double initial_balance) override {
    enter("click_at_double(" + num(initial_balance) + ")");
  }
  void click_on_black() override { enter("click_on_black()"); }
  void click_at_undo(double balance, double initial_balance) override {
    enter("click_at_undo(" + num(balance) + "," + num(initial_balance) + ")");
  }
  int result_check(int position) override {
    enter("result_check(" + std::to_string(position) + ")");
    if (results.empty()) throw std::logic_error("the test's results ran out");
    const int r = results.front();
    results.pop_front();
    return r;
  }
  std::optional<StreetStakes> stakes_on_streets() override {
    // No table action: not logged.
    if (!stakes) return std::nullopt;
    return stakes();
  }
  HostValuePtr format_time(long long seconds) override {
    enter("format_time(" + std::to_string(seconds) + ")");
    return std::make_shared<FakeDuration>(seconds);
  }
  void save_balance(const std::vector<long long>& values) override {
    enter("save_balance(" + list(values) + ")");
  }
  void save_balance(const std::vector<double>& values) override {
    enter("save_balance(" + list(values) + ")");
    saved_balances.push_back(values);
  }
  void save_data(const RunRecord& r) override {
    enter("save_data()");
    record = r;
  }
  void send_email(const RunReport& r, std::string_view from) override {
    enter("send_email(" + std::string(from) + ")");
    report = r;
    from_addr = std::string(from);
  }

 private:
  static bool pop(std::deque<bool>& answers, bool otherwise) {
    if (answers.empty()) return otherwise;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void enter(std::string text) { log_.add(std::move(text)); }

  CallLog& log_;
};

// Table services that fail one of the host's calls that fault tests fail,
// named as in the log: instead of the call named `fail_on` it throws
// HostFailure, once `fail_after` such calls have gone through to the target.
// Every other call goes to the target.
class FailingTable final : public TableServicesWrapper {
 public:
  using TableServicesWrapper::TableServicesWrapper;

  std::string fail_on;
  int fail_after = 0;

  double max_street() override {
    fail_here("max_bets");
    return TableServicesWrapper::max_street();
  }
  void click_at_double(double initial_balance) override {
    fail_here("click_at_double");
    TableServicesWrapper::click_at_double(initial_balance);
  }
  int result_check(int position) override {
    fail_here("result_check");
    return TableServicesWrapper::result_check(position);
  }
  void save_balance(const std::vector<long long>& values) override {
    fail_here("save_balance");
    TableServicesWrapper::save_balance(values);
  }
  void save_balance(const std::vector<double>& values) override {
    fail_here("save_balance");
    TableServicesWrapper::save_balance(values);
  }
  void send_email(const RunReport& report, std::string_view from_addr) override {
    fail_here("send_email");
    TableServicesWrapper::send_email(report, from_addr);
  }

 private:
  void fail_here(std::string_view name) {
    if (name == fail_on && answered_++ >= fail_after) {
      throw HostFailure("host failed in " + fail_on);
    }
  }

  int answered_ = 0;
};

struct GraphUpdate {
  std::string label;
  std::vector<long long> spins;
  std::vector<double> balances;
  double stake;
};

class FakeGraph final : public LiveGraph {
 public:
  FakeGraph(CallLog& log, std::vector<GraphUpdate>& updates) : log_(log), updates_(updates) {}
  void update_graph(std::string_view label, const std::vector<long long>& spins,
                    const std::vector<double>& balances, double stake) override {
    log_.add("update_graph(" + std::string(label) + "," + num(stake) + ")");
    updates_.push_back({std::string(label), spins, balances, stake});
  }
  void keep_alive() override { log_.add("keep_alive()"); }
  void run() override { log_.add("run()"); }

 private:
  CallLog& log_;
  std::vector<GraphUpdate>& updates_;
};

class FakeGraphs final : public LiveGraphFactory {
 public:
  explicit FakeGraphs(CallLog& log) : log_(log) {}
  std::unique_ptr<LiveGraph> create(std::string_view title, std::string_view name,
                                    std::string_view icon_path, double initial_balance) override {
    log_.add("LiveGraph(" + std::string(title) + "," + std::string(name) + "," +
             std::string(icon_path) + "," + num(initial_balance) + ")");
    return std::make_unique<FakeGraph>(log_, updates);
  }
  std::vector<GraphUpdate> updates;

 private:
  CallLog& log_;
};

// Everything a live run reaches, wired to one log and one virtual clock.
struct FakeHost {
  explicit FakeHost(ScreenSize screen = {1366, 768}, LocalDate today = {2026, 3, 5})
      : clock(1000, today),
        log(clock),
        table(log),
        faults(table),
        graphs(log),
        pointer(clock, screen) {}

  simhost::VirtualClock clock;
  CallLog log;
  FakeTable table;
  FailingTable faults;  // the table as the run sees it: set a call to fail here
  FakeGraphs graphs;
  simhost::RecordingPointer pointer;
  TempAppData env;
  LiveServices services{faults, graphs, pointer, clock, env};
};

// The log with each run of chips laid on streets (click_on_triple followed
// by its 0.1 s wait) folded into one entry "triples*N".
std::vector<std::string> fold_triples(const std::vector<std::string>& texts);

}  // namespace orvanta::fakes

#endif  // ORVANTA_TESTS_FAKES_FAKE_HOST_H_

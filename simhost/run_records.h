// The embedded host's records of the user's runs: the run record, the saved
// series of spins and balances, and the report e-mails, kept in memory and,
// when an output folder is given, written to runs.csv (a header line first
// in a new file), balances.csv and email-N.txt (the first free N).
//
// The durations in a record and an e-mail are DurationText values, the
// answers of this host's format_time; any other value is refused.

#ifndef ORVANTA_SIMHOST_RUN_RECORDS_H_
#define ORVANTA_SIMHOST_RUN_RECORDS_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "strategy/host/host_value.h"
#include "strategy/host/table_services.h"

namespace orvanta::simhost {

// format_time's answer: hours, minutes and seconds, "00:02:05".
class DurationText final : public HostValue {
 public:
  explicit DurationText(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The text of a duration of `seconds`, two digits at least each:
// "100:01:01". REQUIRES: seconds >= 0, else std::invalid_argument.
std::string duration_text(long long seconds);

// The DurationText that `value` is, else std::invalid_argument naming
// `operation`.
const DurationText& duration_of(const HostValuePtr& value, std::string_view operation);

inline constexpr char kRunsFile[] = "runs.csv";
inline constexpr char kBalancesFile[] = "balances.csv";

// A file the records went to.
struct RecordFile {
  enum class Kind { kRuns, kBalances, kEmail };
  std::filesystem::path path;
  Kind kind;
};

// Where the records go and what they name besides the run's own values.
struct RecordsOptions {
  std::filesystem::path out_dir;  // empty: nowhere but in memory
  bool keep_saved_series = true;  // false: the series go to the folder only
  std::string casino;
  std::string table;
  std::string currency;
  std::string to_addr;  // the user's address
};

class RunRecords {
 public:
  explicit RunRecords(RecordsOptions options) : options_(std::move(options)) {}

  // A saved series as a call record shows it: the values while few, else
  // their count.
  static std::string series_shown(const std::vector<long long>& values);
  static std::string series_shown(const std::vector<double>& values);
  // The CSV row of a record; the e-mail of a report.
  std::string row_of(const RunRecord& record) const;
  std::string email_of(const RunReport& report, std::string_view from_addr) const;

  // Each adds a line to balances.csv and keeps the series (while
  // keep_saved_series). std::runtime_error when a file cannot be written.
  void save_spins(const std::vector<long long>& values);
  void save_balances(const std::vector<double>& values);
  // `row` is row_of(record); `text` is email_of(report, ...).
  void save_data(const RunRecord& record, const std::string& row);
  void send_email(const std::string& text);

  // The last value of the latest spins series saved, whether kept or not.
  std::optional<long long> last_saved_spin() const { return last_saved_spin_; }
  // The rounds of the latest run that saved its spins: the last value of
  // its series, the number of the spin it would play next, less one; 0
  // before any.
  long long rounds_saved() const { return last_saved_spin_ ? *last_saved_spin_ - 1 : 0; }
  const std::vector<std::vector<long long>>& saved_spins() const { return saved_spins_; }
  const std::vector<std::vector<double>>& saved_balances() const { return saved_balances_; }
  const std::vector<RunRecord>& records() const { return records_; }
  const std::vector<std::string>& record_rows() const { return record_rows_; }
  const std::vector<std::string>& emails() const { return emails_; }
  // Every file written or appended to, in order, each once.
  const std::vector<std::filesystem::path>& files() const { return files_; }
  const std::vector<RecordFile>& record_files() const { return record_files_; }

 private:
  template <class T>
  void save_series(const std::vector<T>& values, const char* name, std::string (*text_of)(T));
  void append_line(const std::string& file_name, RecordFile::Kind kind, const std::string& line);
  void note_file(const std::filesystem::path& file, RecordFile::Kind kind);

  RecordsOptions options_;
  std::optional<long long> last_saved_spin_;
  std::vector<std::vector<long long>> saved_spins_;
  std::vector<std::vector<double>> saved_balances_;
  std::vector<RunRecord> records_;
  std::vector<std::string> record_rows_;
  std::vector<std::string> emails_;
  std::vector<std::filesystem::path> files_;
  std::vector<RecordFile> record_files_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_RUN_RECORDS_H_

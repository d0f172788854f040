#include "simhost/run_records.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "simhost/join.h"
#include "simhost/text.h"

namespace orvanta::simhost {

namespace {

// A saved series in the call record: the values while few, else their count.
constexpr std::size_t kSeriesShownInCalls = 32;

template <class T, class TextOf>
std::string shown(const std::vector<T>& values, TextOf text_of) {
  if (values.size() > kSeriesShownInCalls) return std::to_string(values.size()) + " values";
  return join(values, ",", text_of);
}

std::string spin_text(long long value) { return std::to_string(value); }
std::string balance_text(double value) { return amount_text(value); }

constexpr char kRunsHeader[] =
    "date,casino,strategy,base_unit,initial_balance,goal,balance,outcome,duration";

// The first email-N.txt in `dir` that does not exist yet.
std::filesystem::path free_email_file(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (long long n = 1;; ++n) {
    auto file = dir / ("email-" + std::to_string(n) + ".txt");
    if (!std::filesystem::exists(file)) return file;
  }
}

}  // namespace

std::string duration_text(long long seconds) {
  if (seconds < 0) {
    throw std::invalid_argument("format_time: " + std::to_string(seconds) +
                                " seconds is not a duration");
  }
  const auto two_digits = [](long long value) {
    std::string digits(value < 10 ? 1 : 0, '0');
    return digits.append(std::to_string(value));
  };
  return two_digits(seconds / 3600) + ":" + two_digits(seconds % 3600 / 60) + ":" +
         two_digits(seconds % 60);
}

const DurationText& duration_of(const HostValuePtr& value, std::string_view operation) {
  const auto* duration = dynamic_cast<const DurationText*>(value.get());
  if (duration == nullptr) {
    throw std::invalid_argument(std::string(operation) +
                                ": the duration is not an answer of this table's format_time");
  }
  return *duration;
}

std::string RunRecords::series_shown(const std::vector<long long>& values) {
  return shown(values, spin_text);
}

std::string RunRecords::series_shown(const std::vector<double>& values) {
  return shown(values, balance_text);
}

std::string RunRecords::row_of(const RunRecord& record) const {
  const DurationText& duration = duration_of(record.total_time, "save_data");
  const std::string fields[] = {record.formatted_date,
                                options_.casino,
                                std::string(kDisplayName),
                                amount_text(record.base_unit),
                                amount_text(record.initial_balance),
                                amount_text(record.goal),
                                amount_text(record.balance),
                                record.outcome,
                                duration.text()};
  return join(fields, ",", [](const std::string& field) { return csv_field(field); });
}

std::string RunRecords::email_of(const RunReport& report, std::string_view from_addr) const {
  const DurationText& duration = duration_of(report.total_time, "send_email");
  std::string text;
  const auto line = [&text](std::string_view name, std::string_view value) {
    text.append(name).append(value).append("\n");
  };
  line("From: ", from_addr);
  line("To: ", options_.to_addr);
  line("Subject: ", std::string(kDisplayName) + " on " + options_.casino + " / " + options_.table +
                        ": " + report.outcome);
  text.append("\n");
  line("Outcome: ", report.outcome);
  line("Currency: ", options_.currency);
  line("Base unit: ", amount_text(report.base_unit));
  line("Initial balance: ", amount_text(report.initial_balance));
  line("Final balance: ", amount_text(report.balance));
  line("Goal: ", amount_text(report.goal));
  line("Duration: ", duration.text());
  line("Strategy: ", kDisplayName);
  return text;
}

void RunRecords::note_file(const std::filesystem::path& file, RecordFile::Kind kind) {
  if (std::find(files_.begin(), files_.end(), file) != files_.end()) return;
  files_.push_back(file);
  record_files_.push_back({file, kind});
}

void RunRecords::append_line(const std::string& file_name, RecordFile::Kind kind,
                             const std::string& line) {
  if (options_.out_dir.empty()) return;
  std::filesystem::create_directories(options_.out_dir);
  const auto file = options_.out_dir / file_name;
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << line << '\n';
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  note_file(file, kind);
}

template <class T>
void RunRecords::save_series(const std::vector<T>& values, const char* name,
                             std::string (*text_of)(T)) {
  if (options_.out_dir.empty()) return;
  // Written value by value: a long run's series is not built up as text.
  std::filesystem::create_directories(options_.out_dir);
  const auto file = options_.out_dir / kBalancesFile;
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << name;
  for (const T value : values) out << ',' << text_of(value);
  out << '\n';
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  note_file(file, RecordFile::Kind::kBalances);
}

void RunRecords::save_spins(const std::vector<long long>& values) {
  save_series<long long>(values, "spins", spin_text);
  if (!values.empty()) last_saved_spin_ = values.back();
  if (options_.keep_saved_series) saved_spins_.push_back(values);
}

void RunRecords::save_balances(const std::vector<double>& values) {
  save_series<double>(values, "balances", balance_text);
  if (options_.keep_saved_series) saved_balances_.push_back(values);
}

void RunRecords::save_data(const RunRecord& record, const std::string& row) {
  if (!options_.out_dir.empty()) {
    const auto file = options_.out_dir / kRunsFile;
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored) || std::filesystem::file_size(file, ignored) == 0) {
      append_line(kRunsFile, RecordFile::Kind::kRuns, kRunsHeader);
    }
  }
  append_line(kRunsFile, RecordFile::Kind::kRuns, row);
  records_.push_back(record);
  record_rows_.push_back(row);
}

void RunRecords::send_email(const std::string& text) {
  if (!options_.out_dir.empty()) {
    const auto file = free_email_file(options_.out_dir);
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
    note_file(file, RecordFile::Kind::kEmail);
  }
  emails_.push_back(text);
}

}  // namespace orvanta::simhost

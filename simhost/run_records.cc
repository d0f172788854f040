#include "simhost/run_records.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "simhost/join.h"
#include "simhost/report_email.h"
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

// The first email-N.eml in `dir` that does not exist yet.
std::filesystem::path free_email_file(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (long long n = 1;; ++n) {
    auto file = dir / ("email-" + std::to_string(n) + ".eml");
    if (!std::filesystem::exists(file)) return file;
  }
}

// The first line of `file`; empty when it is missing or empty.
std::string first_line(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();  // saved by a Windows program
  return line;
}

void check_header(const std::filesystem::path& file, const char* header) {
  const std::string found = first_line(file);
  if (!found.empty() && found != header) {
    throw std::runtime_error(file.string() + " has another layout (its first line is \"" +
                             found.substr(0, 80) + "\", not \"" + header +
                             "\"); move it away or write the records to another folder");
  }
}

// One more than the largest whole run id in the first column of runs.csv.
std::string next_run_id(const std::filesystem::path& runs) {
  std::ifstream in(runs, std::ios::binary);
  std::string line;
  long long largest = 0;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    const std::string id = line.substr(0, line.find(','));
    if (id.empty() || id.size() > 15 || id.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    largest = std::max(largest, std::stoll(id));
  }
  return std::to_string(largest + 1);
}

}  // namespace

std::string mail_date(const LocalDate& date, long long seconds_of_day) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 || seconds_of_day < 0 ||
      seconds_of_day >= 86400) {
    throw std::invalid_argument("mail_date: not a date and time of day");
  }
  // The weekday by Sakamoto's rule.
  static constexpr int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  const int year = date.month < 3 ? date.year - 1 : date.year;
  const int weekday =
      ((year + year / 4 - year / 100 + year / 400 + kMonthOffsets[date.month - 1] + date.day) % 7 +
       7) %
      7;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02lld:%02lld:%02lld +0000", kDays[weekday],
                date.day, kMonths[date.month - 1], date.year, seconds_of_day / 3600,
                seconds_of_day % 3600 / 60, seconds_of_day % 60);
  return text;
}

RunRecords::RunRecords(RecordsOptions options)
    : options_(std::move(options)), mark_(options_.initial_balance) {
  if (options_.out_dir.empty()) return;
  check_header(options_.out_dir / kRunsFile, kRunsHeader);
  check_header(options_.out_dir / kRoundsFile, kRoundsHeader);
  check_header(options_.out_dir / kBalancesFile, kBalancesHeader);
  if (options_.run_id.empty()) options_.run_id = next_run_id(options_.out_dir / kRunsFile);
}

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
  return join(row_fields(record), ",", [](const std::string& field) { return csv_field(field); });
}

std::vector<std::string> RunRecords::row_fields(const RunRecord& record) const {
  const DurationText& duration = duration_of(record.total_time, "save_data");
  return {options_.run_id,
          options_.seed,
          options_.casino,
          options_.table,
          options_.currency,
          amount_text(record.base_unit),
          options_.prog,
          options_.mode,
          std::to_string(round_count_),
          record.outcome,
          record.formatted_date,
          options_.casino,
          std::string(kDisplayName),
          amount_text(record.base_unit),
          amount_text(record.initial_balance),
          amount_text(record.goal),
          amount_text(record.balance),
          record.outcome,
          duration.text()};
}

std::string RunRecords::email_of(const RunReport& report, std::string_view from_addr) const {
  const DurationText& duration = duration_of(report.total_time, "send_email");
  ReportMail mail;
  mail.date = options_.mail_date ? options_.mail_date() : mail_date({1970, 1, 1}, 0);
  mail.from_addr = from_addr;
  mail.to_addr = options_.to_addr;
  std::random_device random;
  mail.message_id_left =
      message_id_left(options_.run_id, static_cast<long long>(emails_.size()) + 1,
                      std::uint64_t{random()} << 32 | random());
  mail.subject = std::string(kDisplayName) + " on " + options_.casino + " / " + options_.table +
                 ": " + report.outcome;
  mail.lines = {{"Outcome", report.outcome},
                {"Currency", options_.currency},
                {"Base unit", amount_text(report.base_unit)},
                {"Initial balance", amount_text(report.initial_balance)},
                {"Final balance", amount_text(report.balance)},
                {"Goal", amount_text(report.goal)},
                {"Duration", duration.text()},
                {"Strategy", std::string(kDisplayName)}};
  if (!options_.run_id.empty()) mail.lines.emplace_back("Run", options_.run_id);
  return report_email_text(mail);
}

void RunRecords::note_file(const std::filesystem::path& file, RecordFile::Kind kind) {
  if (std::find(files_.begin(), files_.end(), file) != files_.end()) return;
  files_.push_back(file);
  record_files_.push_back({file, kind});
}

std::ofstream RunRecords::open_table(const char* file_name, const char* header,
                                     RecordFile::Kind kind) {
  std::filesystem::create_directories(options_.out_dir);
  const auto file = options_.out_dir / file_name;
  std::error_code ignored;
  const bool fresh =
      !std::filesystem::exists(file, ignored) || std::filesystem::file_size(file, ignored) == 0;
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (fresh) out << header << '\n';
  if (!out) throw std::runtime_error("cannot write " + file.string());
  note_file(file, kind);
  return out;
}

void RunRecords::add_round(int result, double staked, double returned, double balance) {
  if (staked == 0) return;  // a spin the run watched without a bet
  const RoundRow row{++round_count_, result, staked, balance, level_};
  if (returned > 0 && balance >= mark_) {
    mark_ = balance;
    level_ = 1;
  } else if (returned == 0) {
    ++level_;
  }
  if (first_rounds_.size() < kKeptRounds) {
    first_rounds_.push_back(row);
  } else {
    latest_rounds_.push_back(row);
    if (latest_rounds_.size() > kKeptRounds) latest_rounds_.pop_front();
  }
  if (options_.out_dir.empty()) return;
  if (!rounds_out_.is_open()) {
    rounds_out_ = open_table(kRoundsFile, kRoundsHeader, RecordFile::Kind::kRounds);
  }
  rounds_out_ << csv_field(options_.run_id) << ',' << row.round << ',' << row.result << ','
              << amount_text(row.stake) << ',' << amount_text(row.balance) << ',' << row.level
              << '\n';
  if (!rounds_out_) {
    throw std::runtime_error("cannot write " + (options_.out_dir / kRoundsFile).string());
  }
}

template <class T>
void RunRecords::save_series(const std::vector<T>& values, const char* name,
                             std::string (*text_of)(T)) {
  if (options_.out_dir.empty()) return;
  // Written value by value: a long run's series is not built up as text.
  std::ofstream out = open_table(kBalancesFile, kBalancesHeader, RecordFile::Kind::kBalances);
  const std::string prefix = csv_field(options_.run_id) + "," + name + ",";
  std::size_t position = 0;
  for (const T value : values) out << prefix << position++ << ',' << text_of(value) << '\n';
  out.close();
  if (!out) throw std::runtime_error("cannot write " + (options_.out_dir / kBalancesFile).string());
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
    if (rounds_out_.is_open()) {
      rounds_out_.flush();
      if (!rounds_out_) {
        throw std::runtime_error("cannot write " + (options_.out_dir / kRoundsFile).string());
      }
    }
    std::ofstream out = open_table(kRunsFile, kRunsHeader, RecordFile::Kind::kRuns);
    out << row << '\n';
    out.close();
    if (!out) throw std::runtime_error("cannot write " + (options_.out_dir / kRunsFile).string());
  }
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

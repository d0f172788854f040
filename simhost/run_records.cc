#include "simhost/run_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>

#include "base/csv_field.h"
#include "base/join.h"
#include "base/number_text.h"
#include "platform/regular_file.h"
#include "simhost/report_email.h"

namespace orvanta::simhost {

namespace {

// A saved series in the call record: the values while few, else their count.
constexpr std::size_t kSeriesShownInCalls = 32;

template <class T, class TextOf>
std::string shown(const std::vector<T>& values, TextOf text_of) {
  if (values.size() > kSeriesShownInCalls) return std::to_string(values.size()) + " values";
  return base::join(values, ",", text_of);
}

std::string spin_text(long long value) { return std::to_string(value); }
std::string balance_text(double value) { return base::amount_text(value); }

namespace fs = std::filesystem;
using platform::FileAccess;
using platform::FileLock;
using platform::RegularFile;

// The file in the folder whose lock the runs take in turn, to claim a run
// id and to add rows; it holds the last run id claimed in the folder.
constexpr char kLockFile[] = ".orvanta-records.lock";
constexpr std::size_t kClaimWidth = 20;

// The bytes read at a time while a file is scanned.
constexpr std::size_t kChunk = 1 << 16;

bool exists_here(const fs::path& file) {
  std::error_code error;
  return fs::exists(fs::symlink_status(file, error));
}

// The first line of `file`, at most kChunk bytes of it; empty when the file
// is missing or empty. Anything other than a regular file is refused.
std::string first_line(const fs::path& file) {
  if (!exists_here(file)) return {};
  const RegularFile in = RegularFile::open(file, FileAccess::kRead);
  std::string line(kChunk, '\0');
  line.resize(in.read_at(0, line.data(), line.size()));
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();  // saved by a Windows program
  return line;
}

void check_header(const fs::path& file, const char* header) {
  const std::string found = first_line(file);
  if (!found.empty() && found != header) {
    throw std::runtime_error(file.string() + " has another layout (its first line is \"" +
                             found.substr(0, 80) + "\", not \"" + header +
                             "\"); move it away or write the records to another folder");
  }
}

// A last line without its line break, left by a process that was stopped
// while it wrote: cut off, the rows before it stay, and the next row starts
// on a line of its own.
struct TornTail {
  std::uintmax_t cut;   // the bytes kept
  std::uintmax_t size;  // the file's size before
};

// The torn tail of `file`, found without a change; the file is opened to
// write, as the run will append to it. Nothing is cut from a file whose
// first line is not `header` (or the start of it): check_header refuses
// that one. Returns nothing when there is nothing to cut.
std::optional<TornTail> torn_tail(const fs::path& file, const char* header) {
  if (!exists_here(file)) return std::nullopt;
  const RegularFile io = RegularFile::open(file, FileAccess::kReadWrite);
  const std::uintmax_t size = io.size();
  if (size == 0) return std::nullopt;
  char last = '\n';
  io.read_at(size - 1, &last, 1);
  if (last == '\n') return std::nullopt;
  // A row is far shorter than a chunk: a longer piece without a line
  // break is no row cut short, and is not cut off.
  const std::uintmax_t begin = size > kChunk ? size - kChunk : 0;
  std::string tail(static_cast<std::size_t>(size - begin), '\0');
  tail.resize(io.read_at(begin, tail.data(), tail.size()));
  const auto at = tail.rfind('\n');
  if (at == std::string::npos && begin > 0) {
    throw std::runtime_error(file.string() + " ends in more than " + std::to_string(kChunk) +
                             " bytes without a line break, which is no row cut short; move it "
                             "away or write the records to another folder");
  }
  const std::uintmax_t cut = at == std::string::npos ? 0 : begin + at + 1;
  const std::string_view expected(header);
  if (cut == 0) {
    // Not one whole line: a header cut short, or another file.
    std::string start(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kChunk)), '\0');
    start.resize(io.read_at(0, start.data(), start.size()));
    if (start.size() > expected.size() || expected.substr(0, start.size()) != start) {
      return std::nullopt;
    }
  } else {
    std::string start(expected.size() + 2, '\0');
    start.resize(io.read_at(0, start.data(), start.size()));
    if (start.rfind(std::string(expected) + "\n", 0) != 0 &&
        start.rfind(std::string(expected) + "\r\n", 0) != 0) {
      return std::nullopt;
    }
  }
  return TornTail{cut, size};
}

// Cuts `tail` off `file`; returns what was done.
std::string cut_torn_tail(const fs::path& file, const TornTail& tail) {
  RegularFile::open(file, FileAccess::kReadWrite).truncate(tail.cut);
  return file.string() + " ended in a line cut short (" + std::to_string(tail.size - tail.cut) +
         " bytes without a line break, left by a run that was stopped while writing); it was "
         "cut off, the " +
         std::to_string(tail.cut) + " bytes before it are kept";
}

// The largest whole run id in the first column of `file` (its header
// skipped), read a chunk at a time; 0 when there is none.
long long largest_run_id(const fs::path& file) {
  if (!exists_here(file)) return 0;
  const RegularFile in = RegularFile::open(file, FileAccess::kRead);
  long long largest = 0;
  bool header = true;
  bool at_field = true;  // still in the first field of the line
  std::string id;
  std::string chunk(kChunk, '\0');
  for (std::uintmax_t offset = 0;;) {
    const std::size_t got = in.read_at(offset, chunk.data(), chunk.size());
    if (got == 0) break;
    offset += got;
    for (std::size_t i = 0; i < got; ++i) {
      const char c = chunk[i];
      if (c == '\n') {
        if (!header && !id.empty() && id.size() <= 15 &&
            id.find_first_not_of("0123456789") == std::string::npos) {
          largest = std::max(largest, std::stoll(id));
        }
        header = false;
        at_field = true;
        id.clear();
      } else if (at_field) {
        if (c == ',') {
          at_field = false;
        } else if (id.size() <= 15) {
          id += c;
        }
      }
    }
  }
  return largest;
}

// The text of a claim in the lock file: the run id, padded to a fixed
// width so that a claim overwrites the one before it whole.
std::string claim_text(long long id) {
  std::string text = std::to_string(id);
  text.resize(kClaimWidth, ' ');
  return text + "\n";
}

// Whether `line` is one of `headers`.
bool one_of(const std::string& line, std::span<const char* const> headers) {
  return std::any_of(headers.begin(), headers.end(),
                     [&line](const char* header) { return line == header; });
}

// Moves `file` to the first free STEM-old-layout.csv (then -2, -3 ...)
// beside it, untouched. Returns where, and what was done. The folder must
// be locked.
std::pair<fs::path, std::string> move_old_layout(const fs::path& file) {
  const std::string stem = file.stem().string() + "-old-layout";
  fs::path target = file.parent_path() / (stem + ".csv");
  for (int n = 2; exists_here(target); ++n) {
    target = file.parent_path() / (stem + "-" + std::to_string(n) + ".csv");
  }
  fs::rename(file, target);
  return {target, file.string() +
                      " had the layout of an older build; it was moved, as it was, "
                      "to " +
                      target.string() + " and a new " + file.filename().string() + " is started"};
}

// The rows of a CSV text (RFC 4180: fields in double quotes may hold
// commas, line breaks and doubled quotes), fed a piece at a time; each
// whole row, without its line break, goes to `on_row`. A row is bounded:
// one longer than kLongestRow is refused.
class CsvRows {
 public:
  static constexpr std::size_t kLongestRow = 1 << 20;

  explicit CsvRows(std::function<void(std::vector<std::string>&)> on_row)
      : on_row_(std::move(on_row)) {}

  void feed(std::string_view text) {
    for (const char c : text) {
      if (++row_size_ > kLongestRow) {
        throw std::runtime_error("a row longer than " + std::to_string(kLongestRow) + " bytes");
      }
      if (quote_seen_) {  // in a quoted field, after a quote
        quote_seen_ = false;
        if (c == '"') {
          field_ += c;
          continue;
        }
        quoted_ = false;
      }
      if (quoted_) {
        if (c == '"') {
          quote_seen_ = true;
        } else {
          field_ += c;
        }
      } else if (c == '"') {
        quoted_ = true;
        any_ = true;
      } else if (c == ',') {
        row_.push_back(std::move(field_));
        field_.clear();
        any_ = true;
      } else if (c == '\n') {
        end_row();
      } else if (c != '\r') {
        field_ += c;
        any_ = true;
      }
    }
  }

  // The last row, when the text does not end in a line break.
  void finish() {
    quote_seen_ = false;
    quoted_ = false;
    end_row();
  }

 private:
  void end_row() {
    if (any_ || !field_.empty()) {
      row_.push_back(std::move(field_));
      on_row_(row_);
    }
    row_.clear();
    field_.clear();
    any_ = false;
    row_size_ = 0;
  }

  std::function<void(std::vector<std::string>&)> on_row_;
  std::vector<std::string> row_;
  std::string field_;
  bool quoted_ = false;
  bool quote_seen_ = false;
  bool any_ = false;  // something of the row read
  std::size_t row_size_ = 0;
};

// A whole number as a runs.csv field: empty when unknown.
std::string count_text(long long value) { return std::to_string(value); }

}  // namespace

std::vector<std::pair<std::string, std::string>> read_run_row(const fs::path& file,
                                                              std::string_view run_id) {
  if (!exists_here(file)) {
    throw std::runtime_error(file.string() + " is not there: no runs.csv to repeat a run from");
  }
  const RegularFile in = RegularFile::open(file, FileAccess::kRead);
  // Read a chunk at a time: only the header and the run's last row are kept.
  std::optional<std::vector<std::string>> header;
  std::optional<std::vector<std::string>> row;
  CsvRows rows([&](std::vector<std::string>& fields) {
    if (!header) {
      header = fields;
      const std::string names = base::join(*header, ",");
      if (names != kRunsHeader && !one_of(names, kOldRunsHeaders)) {
        throw std::runtime_error(file.string() + " is no runs.csv of these records (its first " +
                                 "line is \"" + names.substr(0, 80) + "\")");
      }
    } else if (!fields.empty() && fields.front() == run_id) {
      row = fields;
    }
  });
  std::string chunk(kChunk, '\0');
  try {
    for (std::uintmax_t offset = 0;;) {
      const std::size_t got = in.read_at(offset, chunk.data(), chunk.size());
      if (got == 0) break;
      offset += got;
      rows.feed(std::string_view(chunk.data(), got));
    }
    rows.finish();
  } catch (const std::runtime_error& error) {
    if (std::string_view(error.what()).rfind(file.string(), 0) == 0) throw;
    throw std::runtime_error(file.string() + ": " + error.what());
  }
  if (!header) {
    throw std::runtime_error(file.string() + " is no runs.csv of these records (it is empty)");
  }
  if (!row) throw std::runtime_error(file.string() + " holds no run " + std::string(run_id));
  if (row->size() != header->size()) {
    throw std::runtime_error(file.string() + ": the row of run " + std::string(run_id) + " has " +
                             std::to_string(row->size()) + " fields, its header " +
                             std::to_string(header->size()));
  }
  std::vector<std::pair<std::string, std::string>> fields;
  for (std::size_t i = 0; i < row->size(); ++i) fields.emplace_back((*header)[i], (*row)[i]);
  return fields;
}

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

namespace {

// The days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
long long days_from_civil(long long year, long long month, long long day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long year_of_era = year - era * 400;
  const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::string local_timestamp(double unix_seconds) {
  if (!std::isfinite(unix_seconds)) {
    throw std::invalid_argument("local_timestamp: the time is not a number of seconds");
  }
  const auto moment = static_cast<std::time_t>(std::floor(unix_seconds));
  std::tm local{};
#ifdef _WIN32
  const bool converted = localtime_s(&local, &moment) == 0;
#else
  const bool converted = localtime_r(&moment, &local) != nullptr;
#endif
  if (!converted) {
    throw std::invalid_argument("local_timestamp: the system cannot put " +
                                base::fixed_text(unix_seconds, 0) + " s in local time");
  }
  // The offset from UTC: the local time read as if it were UTC, less the
  // moment itself.
  const long long as_utc =
      days_from_civil(local.tm_year + 1900LL, local.tm_mon + 1LL, local.tm_mday) * 86400 +
      local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  const long long offset_minutes = (as_utc - static_cast<long long>(moment)) / 60;
  const long long east = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offset_minutes < 0 ? '-' : '+', east / 60, east % 60);
  return text;
}

double local_midnight(const LocalDate& date) {
  std::tm midnight{};
  midnight.tm_year = date.year - 1900;
  midnight.tm_mon = date.month - 1;
  midnight.tm_mday = date.day;
  midnight.tm_isdst = -1;  // as the zone has it that day
  const std::time_t moment = std::mktime(&midnight);
  if (moment == static_cast<std::time_t>(-1)) {
    throw std::invalid_argument("local_midnight: " + std::to_string(date.year) + "-" +
                                std::to_string(date.month) + "-" + std::to_string(date.day) +
                                " is no date the system knows");
  }
  return static_cast<double>(moment);
}

FileLock RunRecords::lock_folder() {
  const FolderLockWait& wait = options_.lock_wait;
  if (wait.clock == nullptr) return FileLock(*lock_);
  if (lock_->try_lock()) return FileLock(*lock_, std::adopt_lock);
  const std::string folder = "the records folder " + options_.out_dir.string();
  const std::string held = folder + " is locked by another process (its file " + kLockFile + ")";
  const bool whole = wait.most_seconds == std::floor(wait.most_seconds);
  const std::string most = base::fixed_text(wait.most_seconds, whole ? 0 : 2) + " s";
  if (lock_wait_spent_)
    throw std::runtime_error(held + ", as when the run last gave up waiting for it");
  Clock& clock = *wait.clock;
  const double start = clock.now();
  double pause = std::min(0.001, wait.poll_seconds);
  bool told = false;
  for (;;) {
    const double waited = clock.now() - start;
    if (!told && waited >= wait.quiet_seconds) {
      if (wait.tell) wait.tell(held + "; waiting for it, at most " + most);
      told = true;
    }
    if (waited >= wait.most_seconds) break;
    clock.sleep(std::min(pause, wait.most_seconds - waited));
    pause = std::min(2 * pause, wait.poll_seconds);
    if (lock_->try_lock()) return FileLock(*lock_, std::adopt_lock);
  }
  lock_wait_spent_ = true;
  throw std::runtime_error(folder + " stayed locked by another process (its file " + kLockFile +
                           ") for " + most + ": the run cannot write its records there");
}

RunRecords::RunRecords(RecordsOptions options)
    : options_(std::move(options)), mark_(options_.initial_balance) {
  if (!options_.out_dir.empty()) open_folder();
  if (options_.wall_time) started_ = local_timestamp(options_.wall_time());
}

void RunRecords::open_folder() {
  fs::create_directories(options_.out_dir);
  const auto lock_file = options_.out_dir / kLockFile;
  RegularFile::open(lock_file, FileAccess::kAppend).close();  // made when missing
  lock_.emplace(RegularFile::open(lock_file, FileAccess::kReadWrite));
  const FileLock held = lock_folder();
  struct Table {
    const char* name;
    const char* header;
    std::span<const char* const> old_headers;
    fs::path file;
    bool old_layout = false;
    std::optional<TornTail> tail;
    std::optional<fs::path> moved_to;
  };
  Table tables[] = {{kRunsFile, kRunsHeader, kOldRunsHeaders, {}, false, {}, {}},
                    {kRoundsFile, kRoundsHeader, kOldRoundsHeaders, {}, false, {}, {}},
                    {kBalancesFile, kBalancesHeader, kOldBalancesHeaders, {}, false, {}, {}}};
  // Every file is looked at before any is changed: a folder refused for
  // one of its files is left as it was.
  for (Table& table : tables) {
    table.file = options_.out_dir / table.name;
    table.old_layout = one_of(first_line(table.file), table.old_headers);
    if (table.old_layout) continue;
    table.tail = torn_tail(table.file, table.header);
    if (!table.tail) check_header(table.file, table.header);
  }
  for (Table& table : tables) {
    if (table.old_layout) {
      auto [moved_to, said] = move_old_layout(table.file);
      table.moved_to = std::move(moved_to);
      repairs_.push_back(std::move(said));
    } else if (table.tail) {
      repairs_.push_back(cut_torn_tail(table.file, *table.tail));
    }
  }
  if (!options_.run_id.empty()) return;
  // Claimed while the folder is locked: one more than any run id claimed
  // in the folder or found in its records.
  std::string claimed(kClaimWidth, '\0');
  claimed.resize(lock_->read_at(0, claimed.data(), claimed.size()));
  const auto digits = claimed.find_first_not_of("0123456789");
  claimed = claimed.substr(0, digits);
  const auto largest_in = [](const Table& table) {
    long long largest = largest_run_id(table.file);
    if (table.moved_to) largest = std::max(largest, largest_run_id(*table.moved_to));
    return largest;
  };
  long long largest = largest_in(tables[0]);
  if (claimed.empty() || claimed.size() > 15) {
    // A folder written before ids were claimed: its rounds may name runs
    // that left no record.
    largest = std::max(largest, largest_in(tables[1]));
  } else {
    largest = std::max(largest, std::stoll(claimed));
  }
  options_.run_id = std::to_string(largest + 1);
  lock_->write_at(0, claim_text(largest + 1));
}

RunRecords::~RunRecords() {
  try {
    flush_pending_spins();
  } catch (const std::exception&) {
    // Closing: nothing can be told from here, and the rows so far are whole.
  }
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
  return base::join(row_fields(record), ",",
                    [](const std::string& field) { return base::csv_field(field); });
}

std::vector<std::string> RunRecords::row_fields(const RunRecord& record) const {
  const DurationText& duration = duration_of(record.total_time, "save_data");
  return {options_.run_id,
          options_.settings.seed,
          options_.casino,
          options_.table,
          options_.currency,
          base::amount_text(record.base_unit),
          base::amount_text(record.initial_balance),
          base::amount_text(record.goal),
          options_.settings.max_loss,
          options_.settings.prog,
          options_.settings.mode,
          options_.settings.pause,
          options_.settings.pause_time,
          options_.settings.live_stats,
          options_.settings.light,
          options_.settings.clock,
          count_text(round_count_),
          record.formatted_date,
          started_,
          std::string(kDisplayName),
          base::amount_text(record.balance),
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
  // Amounts as a person reads money: two decimals and the currency.
  const auto money = [&](double value) {
    const std::string text = base::fixed_text(value, 2);
    return options_.currency.empty() ? text : text + " " + options_.currency;
  };
  mail.lines = {{"Outcome", report.outcome},
                {"Currency", options_.currency},
                {"Base unit", money(report.base_unit)},
                {"Initial balance", money(report.initial_balance)},
                {"Final balance", money(report.balance)},
                {"Goal", money(report.goal)},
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

RegularFile RunRecords::open_table(const char* file_name, const char* header,
                                   RecordFile::Kind kind) {
  // Called with the folder locked: a new file gets its header once.
  const auto file = options_.out_dir / file_name;
  RegularFile out = RegularFile::open(file, FileAccess::kAppend);
  if (out.size() == 0) out.write(std::string(header) + "\n");
  note_file(file, kind);
  return out;
}

void RunRecords::note_round_figures(double staked, double returned, double balance) {
  RoundFigures& f = round_figures_;
  if (round_count_ == 1) f.lowest_balance = balance - returned + staked;  // the start
  f.lowest_balance = std::min(f.lowest_balance, balance);
  losing_run_ = returned == 0 ? losing_run_ + 1 : 0;
  f.longest_losing_run = std::max(f.longest_losing_run, losing_run_);
  f.largest_stake = std::max(f.largest_stake, staked);
}

void RunRecords::add_round(int result, double staked, double returned, double balance) {
  if (staked == 0) return;  // a spin the run watched without a bet
  RoundRow row{++round_count_, result, returned > 0, staked, balance, level_, std::nullopt};
  note_round_figures(staked, returned, balance);
  if (options_.chance_now) row.chance_now = options_.chance_now(row, returned);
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
  // The row goes to the file whole, in one write: a run stopped at any
  // moment leaves whole rows, and rows of runs at once never mix.
  std::string line = base::csv_field(options_.run_id);
  line.append(",")
      .append(std::to_string(row.round))
      .append(",")
      .append(std::to_string(row.result))
      .append(row.won ? ",won," : ",lost,")
      .append(base::amount_text(row.stake))
      .append(",")
      .append(base::amount_text(row.balance))
      .append(",")
      .append(std::to_string(row.level))
      .append(",")
      .append(row.chance_now ? base::amount_text(*row.chance_now) : std::string())
      .append("\n");
  const FileLock held = lock_folder();
  if (!rounds_out_)
    rounds_out_.emplace(open_table(kRoundsFile, kRoundsHeader, RecordFile::Kind::kRounds));
  rounds_out_->write(line);
}

void RunRecords::write_points(const std::vector<long long>& spins,
                              const std::vector<double>& balances) {
  if (options_.out_dir.empty()) return;
  // Written in pieces of whole rows: a long run's series is not built up
  // as text. The folder stays locked, so the series is not mixed with
  // another run's.
  const FileLock held = lock_folder();
  RegularFile out = open_table(kBalancesFile, kBalancesHeader, RecordFile::Kind::kBalances);
  const std::string prefix = base::csv_field(options_.run_id) + ",";
  std::string rows;
  for (std::size_t i = 0; i < std::max(spins.size(), balances.size()); ++i) {
    rows.append(prefix).append(std::to_string(i)).append(",");
    if (i < spins.size()) rows.append(spin_text(spins[i]));
    rows.append(",");
    if (i < balances.size()) rows.append(balance_text(balances[i]));
    rows.append("\n");
    if (rows.size() >= kChunk) {
      out.write(rows);
      rows.clear();
    }
  }
  out.write(rows);
}

void RunRecords::flush_pending_spins() {
  if (!pending_spins_) return;
  const std::vector<long long> spins = std::move(*pending_spins_);
  pending_spins_.reset();
  write_points(spins, {});
}

void RunRecords::save_spins(const std::vector<long long>& values) {
  flush_pending_spins();
  if (!options_.out_dir.empty()) pending_spins_ = values;
  if (!values.empty()) last_saved_spin_ = values.back();
  if (options_.keep_saved_series) saved_spins_.push_back(values);
}

void RunRecords::save_balances(const std::vector<double>& values) {
  std::vector<long long> spins;
  if (pending_spins_) spins = std::move(*pending_spins_);
  pending_spins_.reset();
  write_points(spins, values);
  if (options_.keep_saved_series) saved_balances_.push_back(values);
}

void RunRecords::save_data(const RunRecord& record, const std::string& row) {
  flush_pending_spins();
  if (!options_.out_dir.empty()) {
    const FileLock held = lock_folder();
    open_table(kRunsFile, kRunsHeader, RecordFile::Kind::kRuns).write(row + "\n");
  }
  records_.push_back(record);
  record_rows_.push_back(row);
}

void RunRecords::send_email(const std::string& text) {
  if (!options_.out_dir.empty()) {
    // The first free email-N.eml, claimed by creating it: a run at the
    // same time takes another N.
    auto email = platform::create_first_free(options_.out_dir, "email-", ".eml");
    email.file.write(text);
    note_file(email.path, RecordFile::Kind::kEmail);
  }
  emails_.push_back(text);
}

}  // namespace orvanta::simhost

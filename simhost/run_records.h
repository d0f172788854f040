// The embedded host's records of the user's runs, kept in memory and, when
// an output folder is given, written there as tidy CSV (a header line first
// in a new file), one row per observation:
//   rounds.csv    a row per round the table settled with a stake on it: run
//                 id, round, result, whether it was won or lost, stake,
//                 balance, level and the chance of the goal now in percent
//                 (empty where not known);
//   runs.csv      a row per run record (save_data): the run's id, seed,
//                 table and every setting that repeats it, its rounds, then
//                 the rest of the record's nine values (its casino, base
//                 unit, initial balance and goal are among the settings),
//                 with the run's start in ISO 8601 beside the record's date
//                 text;
//   balances.csv  a row per point of the saved series (save_balance, the
//                 spins and then the balances): run id, position, spin and
//                 the balance at that spin;
// and the report e-mails as email-N.eml (the first free N, claimed by
// creating the file), written by simhost/report_email.h, which refuses an
// address that is not one mailbox (std::invalid_argument).
//
// Only regular files are used; a link, a FIFO or a folder in the place of
// one is refused (platform/regular_file.h). Each row goes to its file whole,
// in one write, while the run holds the folder's lock (the file
// .orvanta-records.lock), so runs into one folder at once keep their rows
// whole and apart, and a run stopped at any moment leaves whole rows. A last
// line cut short, left by a process killed while it wrote, is cut off when
// the records are opened, and said in repairs().
//
// The level of a round is not shown to the host: it is worked out here from
// what the table sees, as the money rule moves it. A run starts at Level 1
// with its start balance as the high-water mark; a lost round raises the
// Level; a won round that leaves the balance at or above the mark sets the
// mark there and starts again at Level 1; a won round below it keeps the
// Level.
//
// A folder whose files have another header (another layout) is refused at
// construction, so that rows of two layouts never share a file. A file of
// an older layout (kOldRunsHeaders ...) is moved aside, untouched, to
// runs-old-layout.csv (rounds-, balances-old-layout.csv; -2, -3 ... when
// taken), said in repairs(), and a new file is started; read_run_row still
// reads its rows. Every file is looked at before any is moved or cut: a
// folder refused for one file is left as it was. The run id,
// unless given, is claimed at construction with the folder locked: one more
// than the largest claimed in the folder or found in its runs.csv (and, in a
// folder of an older build that claimed none, its rounds.csv), so that runs
// started at once each take their own.
//
// The durations in a record and an e-mail are DurationText values, the
// answers of this host's format_time; any other value is refused.

#ifndef ORVANTA_SIMHOST_RUN_RECORDS_H_
#define ORVANTA_SIMHOST_RUN_RECORDS_H_

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regular_file.h"
#include "strategy/host/clock.h"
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

// An e-mail's Date: "Thu, 05 Mar 2026 13:04:05 +0000", for a time of day
// in seconds (0 to 86399) in UTC.
std::string mail_date(const LocalDate& date, long long seconds_of_day);

// The moment `unix_seconds` (since 1970-01-01 UTC, whole seconds taken) in
// ISO 8601 as local time with its offset from UTC, the zone as TZ (or the
// system) says: "2027-01-04T10:05:34+01:00". std::invalid_argument when the
// system cannot put it in local time.
std::string local_timestamp(double unix_seconds);

// The moment, in seconds since 1970-01-01 UTC, of the local midnight that
// starts `date`. std::invalid_argument when it is no date the system knows.
double local_midnight(const LocalDate& date);

inline constexpr char kRunsFile[] = "runs.csv";
inline constexpr char kRoundsFile[] = "rounds.csv";
inline constexpr char kBalancesFile[] = "balances.csv";
inline constexpr char kRunsHeader[] =
    "run_id,seed,casino,table,currency,base_unit,initial_balance,goal,max_loss,prog,mode,pause,"
    "pause_time,live_stats,light,clock,rounds,date,started,strategy,balance,outcome,duration";
inline constexpr char kRoundsHeader[] =
    "run_id,round,result,outcome,stake,balance,level,chance_now";
inline constexpr char kBalancesHeader[] = "run_id,position,spin,balance";
// The layouts before these, each named by what it lacks.
inline constexpr char kRunsHeaderBeforeStart[] =
    "run_id,seed,casino,table,currency,base_unit,initial_balance,goal,max_loss,prog,mode,pause,"
    "pause_time,live_stats,light,clock,rounds,date,strategy,balance,outcome,duration";
inline constexpr char kRunsHeaderBeforeSettings[] =
    "run_id,seed,casino,table,currency,base_unit,prog,mode,rounds,outcome,"
    "date,record_casino,strategy,record_base_unit,initial_balance,goal,balance,record_outcome,"
    "duration";
inline constexpr char kRoundsHeaderBeforeOutcome[] =
    "run_id,round,result,stake,balance,level,chance_now";
inline constexpr char kRoundsHeaderBeforeChance[] = "run_id,round,result,stake,balance,level";
inline constexpr char kBalancesHeaderBeforePoints[] = "run_id,series,position,value";
// Every older layout of each file, the latest first: a file of one is
// moved aside, and read_run_row reads the runs of each.
inline constexpr const char* kOldRunsHeaders[] = {kRunsHeaderBeforeStart,
                                                  kRunsHeaderBeforeSettings};
inline constexpr const char* kOldRoundsHeaders[] = {kRoundsHeaderBeforeOutcome,
                                                    kRoundsHeaderBeforeChance};
inline constexpr const char* kOldBalancesHeaders[] = {kBalancesHeaderBeforePoints};

// The fields of the row of run `run_id` in the runs.csv `file` (of this
// layout or an older one), by column name; the last such row when there
// are more. std::runtime_error when the file cannot be read, has another
// header or holds no row of that run.
std::vector<std::pair<std::string, std::string>> read_run_row(const std::filesystem::path& file,
                                                              std::string_view run_id);

// The rounds kept in memory for a report: the first and the latest.
inline constexpr std::size_t kKeptRounds = 100;

// One settled round with a stake on it, as rounds.csv has it.
struct RoundRow {
  long long round;  // 1 for the run's first
  int result;
  bool won;  // the table paid something back
  double stake;
  double balance;  // afterwards
  long long level;
  std::optional<double> chance_now;  // of the goal, in percent, afterwards
};

// What a player looks for after a run, over all its rounds with a stake.
struct RoundFigures {
  double lowest_balance = 0;         // before the first round or after any
  long long longest_losing_run = 0;  // lost rounds in a row, at most
  double largest_stake = 0;          // of one round, all its bets
};

// The chance of the goal after a round, in percent, asked as its row is
// made (`returned`: what the table paid back); none: not known.
using RoundChance = std::function<std::optional<double>(const RoundRow& row, double returned)>;

// A file the records went to.
struct RecordFile {
  enum class Kind { kRuns, kRounds, kBalances, kEmail };
  std::filesystem::path path;
  Kind kind;
};

// The run's settings as the records name them, besides the run's own
// values; an empty text: not known.
struct RecordedSettings {
  std::string seed;
  std::string prog;
  std::string mode;
  std::string max_loss;
  std::string pause;
  std::string pause_time;
  std::string live_stats;  // "yes" or "no"
  std::string light;       // is_light answers true to this many questions
  std::string clock;       // "virtual" or "real"
};

// How a run waits for the folder's lock while another process holds it
// (a run writing a row there, or one that hangs): it tries again on `clock`,
// a millisecond later and then twice as long each time up to poll_seconds;
// once it has waited quiet_seconds (longer than another run takes for a
// row) it says that it waits; after most_seconds it gives up with
// std::runtime_error naming the folder, and a later wait of the same
// records gives up at once. Whatever the clock's sleep throws (a stop asked
// by a signal) ends the wait at once. Without a clock the run waits for the
// lock as long as it takes, without a word.
struct FolderLockWait {
  Clock* clock = nullptr;  // must outlive the records
  double most_seconds = 30;
  double poll_seconds = 0.05;
  double quiet_seconds = 0.25;
  // Told once a wait has lasted quiet_seconds: "the records folder ...".
  std::function<void(const std::string&)> tell;
};

// Where the records go and what they name besides the run's own values.
struct RecordsOptions {
  std::filesystem::path out_dir;  // empty: nowhere but in memory
  bool keep_saved_series = true;  // false: the series go to the folder only
  std::string casino;
  std::string table;
  std::string currency;
  std::string to_addr;         // the user's address
  std::string run_id;          // empty: one more than the largest in runs.csv
  double initial_balance = 0;  // the table's, the first high-water mark
  // What the host knows of the run besides its records.
  RecordedSettings settings;
  // The Date of an e-mail; without it, the day of `today` at midnight.
  std::function<std::string()> mail_date;
  // The time now, in seconds since 1970-01-01 UTC: asked once, as the
  // records open, for the run's start (runs.csv's `started`); without it
  // the start is not known and that field is empty.
  std::function<double()> wall_time;
  // The chance of the goal now of each round; empty: none known.
  RoundChance chance_now;
  FolderLockWait lock_wait;
};

class RunRecords {
 public:
  // std::runtime_error when a file in the folder has another header.
  explicit RunRecords(RecordsOptions options);
  // Writes spins still waiting for their balances, as flush_pending_spins
  // does; a failure then is let go (the records are being closed).
  ~RunRecords();
  RunRecords(const RunRecords&) = delete;
  RunRecords& operator=(const RunRecords&) = delete;

  // A saved series as a call record shows it: the values while few, else
  // their count.
  static std::string series_shown(const std::vector<long long>& values);
  static std::string series_shown(const std::vector<double>& values);
  // The CSV row of a record; the e-mail of a report.
  std::string row_of(const RunRecord& record) const;
  // The fields of row_of, unquoted, in the order of kRunsHeader.
  std::vector<std::string> row_fields(const RunRecord& record) const;
  std::string email_of(const RunReport& report, std::string_view from_addr) const;

  // A spin the table settled; one with nothing staked is no round.
  void add_round(int result, double staked, double returned, double balance);

  // Each keeps the series (while keep_saved_series). The balances go to
  // balances.csv beside the spins saved before them, a point a row; spins
  // with no balances after them go there alone when the next spins or the
  // record are saved, or the records are closed. std::runtime_error when a file cannot be written.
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
  const std::string& run_id() const { return options_.run_id; }
  // The run's start, local_timestamp of wall_time as the records opened;
  // empty: not known.
  const std::string& started() const { return started_; }
  const RecordsOptions& options() const { return options_; }
  // Rounds: how many, the first kKeptRounds and the latest kKeptRounds.
  long long round_count() const { return round_count_; }
  const std::vector<RoundRow>& first_rounds() const { return first_rounds_; }
  const std::deque<RoundRow>& latest_rounds() const { return latest_rounds_; }
  // The lowest balance, longest losing run and largest stake of every round
  // so far (all zero before the first).
  const RoundFigures& round_figures() const { return round_figures_; }
  const std::vector<RunRecord>& records() const { return records_; }
  const std::vector<std::string>& record_rows() const { return record_rows_; }
  const std::vector<std::string>& emails() const { return emails_; }
  // Every file written or appended to, in order, each once.
  const std::vector<std::filesystem::path>& files() const { return files_; }
  const std::vector<RecordFile>& record_files() const { return record_files_; }
  // What was repaired in the folder's files when they were opened.
  const std::vector<std::string>& repairs() const { return repairs_; }

 private:
  // Takes a settled round into round_figures_.
  void note_round_figures(double staked, double returned, double balance);
  // Writes the points of `spins` and `balances` side by side (either may be
  // shorter, its fields then empty) to balances.csv.
  void write_points(const std::vector<long long>& spins, const std::vector<double>& balances);
  void flush_pending_spins();
  // Opens `file_name` to append, with its header first when it is new.
  // The folder must be locked.
  platform::RegularFile open_table(const char* file_name, const char* header,
                                   RecordFile::Kind kind);
  void note_file(const std::filesystem::path& file, RecordFile::Kind kind);
  // Locks the folder, moves aside its files of older layouts and cuts off
  // a row cut short, once every file was found fit; claims the run id.
  void open_folder();
  // The folder's lock, held while the result lives, taken as lock_wait says.
  platform::FileLock lock_folder();

  RecordsOptions options_;
  bool lock_wait_spent_ = false;               // a wait gave up: the next ones do at once
  std::optional<platform::RegularFile> lock_;  // the folder's lock file
  // Open while the run plays, so a round costs one write.
  std::optional<platform::RegularFile> rounds_out_;
  std::vector<std::string> repairs_;
  std::string started_;
  long long round_count_ = 0;
  RoundFigures round_figures_;
  long long losing_run_ = 0;  // the lost rounds in a row up to the latest
  long long level_ = 1;
  double mark_ = 0;
  std::vector<RoundRow> first_rounds_;
  std::deque<RoundRow> latest_rounds_;
  std::optional<long long> last_saved_spin_;
  // Spins saved whose balances are still to come.
  std::optional<std::vector<long long>> pending_spins_;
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

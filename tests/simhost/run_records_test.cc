// The records in a folder shared by runs: ids claimed at once, rows whole
// and apart, and a last line cut short by a killed process.

#include "simhost/run_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/regular_file.h"
#include "simhost/catalogue.h"
#include "simhost/simulated_table.h"
#include "simhost/virtual_clock.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/time_zone.h"
#include "wheel/wheel.h"

namespace orvanta::simhost {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Binary, so that CR LF and cut lines compare byte for byte. A file that is not there reads as
// empty text, so a test that must tell the two apart asks the file system.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what the file held. The stream is a temporary and closes at the end of the statement,
// so the text is on disk before the next line runs.
void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Records in the given folder with a starting balance of 100. Calls with the same folder stand for
// several runs that share it.
RecordsOptions in(const fs::path& dir) {
  RecordsOptions options;
  options.out_dir = dir;
  options.initial_balance = 100;
  return options;
}

TEST(RunRecordsTest, RunsOpenedAtOnceClaimTheirOwnIds) {
  const test_support::TempDir dir;
  // None has written a row yet: the ids come from the claims alone.
  RunRecords first(in(dir.path()));
  // The first records are still open here, and all three stay open until the test ends, so no id
  // can be free again.
  RunRecords second(in(dir.path()));
  RunRecords third(in(dir.path()));
  EXPECT_EQ(first.run_id(), "1");
  EXPECT_EQ(second.run_id(), "2");
  EXPECT_EQ(third.run_id(), "3");
}

// The next id is one above the highest in either file: runs.csv knows run 2, but rounds.csv holds
// a row of run 5, so the new run is 6.
TEST(RunRecordsTest, AFolderWithoutClaimsTakesAnIdAfterEveryRunInIt) {
  const test_support::TempDir dir;
  write(dir.path() / kRunsFile, std::string(kRunsHeader) + "\n2,1,a,b,c,0.1,2,x,0,Won\n");
  // Run 5 was killed before its record.
  write(dir.path() / kRoundsFile,
        std::string(kRoundsHeader) + "\n2,1,5,1.0,99.0,1\n5,1,7,1.0,98.0,1\n");
  EXPECT_EQ(RunRecords(in(dir.path())).run_id(), "6");
  // The records above were closed at the end of their statement without writing a row, yet their
  // id stays taken.
  EXPECT_EQ(RunRecords(in(dir.path())).run_id(), "7");
}

TEST(RunRecordsTest, ALastLineCutShortIsCutOff) {
  const std::string header = std::string(kRoundsHeader) + "\n";
  const std::string row = "1,1,5,1.0,99.0,1\n";
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // empty: as before
    bool refused;
  };
  const Case cases[] = {
      {"a row cut short", header + row + "1,2,7,1", header + row, false},
      {"a header cut short", header.substr(0, 10), "", false},
      {"a header with CR LF and a row cut short", std::string(kRoundsHeader) + "\r\n1,1",
       std::string(kRoundsHeader) + "\r\n", false},
      {"whole rows", header + row, header + row, false},
      {"another file without a line break", "date,casino", "date,casino", true},
      {"another file with a row cut short", "date,casino\n1,2", "date,casino\n1,2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test_support::TempDir dir;
    const auto file = dir.path() / kRoundsFile;
    write(file, c.before);
    if (c.refused) {
      EXPECT_THROW(RunRecords records(in(dir.path())), std::runtime_error);
      EXPECT_EQ(read(file), c.before);
      continue;
    }
    RunRecords records(in(dir.path()));
    EXPECT_EQ(read(file), c.after);
    if (c.after == c.before) {
      EXPECT_TRUE(records.repairs().empty());
    } else {
      ASSERT_EQ(records.repairs().size(), 1u);
      EXPECT_THAT(records.repairs()[0], HasSubstr("rounds.csv ended in a line cut short"));
    }
    records.add_round(9, 1.0, 0, 99.0);
    const std::string text = read(file);
    EXPECT_THAT(text, ::testing::EndsWith("\n" + records.run_id() + ",1,9,lost,1.0,99.0,1,\n"));
    EXPECT_EQ(text.find(kRoundsHeader), 0u);
  }
}

// The figures a player looks for after a run, over every round with a
// stake: the lowest balance (the start counts), the most lost rounds in a
// row, the largest stake; rounds without a stake count for none.
TEST(RunRecordsTest, RoundFiguresCoverEveryRound) {
  struct Round {
    double staked, returned, balance;
  };
  struct Case {
    const char* name;
    std::vector<Round> rounds;
    RoundFigures want;
  };
  const Case kCases[] = {
      {"no round", {}, {0, 0, 0}},
      {"a won first round: the start is the lowest", {{1, 1.2, 100.2}}, {100, 0, 1}},
      {"two lost, a won, three lost",
       {{1, 0, 99}, {3, 0, 96}, {6, 7.2, 97.2}, {1, 0, 96.2}, {3, 0, 93.2}, {6, 0, 87.2}},
       {87.2, 3, 6}},
      {"a watched spin between two lost rounds keeps the run",
       {{1, 0, 99}, {0, 0, 99}, {3, 0, 96}, {6, 7.2, 97.2}},
       {96, 2, 6}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunRecords records(RecordsOptions{});
    for (const Round& r : c.rounds) records.add_round(9, r.staked, r.returned, r.balance);
    EXPECT_DOUBLE_EQ(records.round_figures().lowest_balance, c.want.lowest_balance);
    EXPECT_EQ(records.round_figures().longest_losing_run, c.want.longest_losing_run);
    EXPECT_DOUBLE_EQ(records.round_figures().largest_stake, c.want.largest_stake);
  }
}

TEST(RunRecordsTest, EachRoundHasTheChanceOfTheGoalNowOrAnEmptyField) {
  const test_support::TempDir dir;
  RecordsOptions options = in(dir.path());
  std::vector<std::pair<RoundRow, double>> asked;
  const std::vector<std::optional<double>> chances = {61.5, std::nullopt, 100};
  options.chance_now = [&](const RoundRow& row, double returned) {
    asked.emplace_back(row, returned);
    return chances[asked.size() - 1];
  };
  RunRecords records(options);
  records.add_round(9, 1.0, 0, 99.0);
  records.add_round(0, 0, 0, 99.0);  // no stake: no round, nothing asked
  records.add_round(14, 3.0, 3.6, 99.6);
  records.add_round(20, 3.0, 3.6, 100.2);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].first.round, 2);
  EXPECT_EQ(asked[1].first.stake, 3.0);
  EXPECT_EQ(asked[1].first.balance, 99.6);
  EXPECT_EQ(asked[1].second, 3.6);
  ASSERT_EQ(records.first_rounds().size(), 3u);
  for (std::size_t i = 0; i < chances.size(); ++i) {
    EXPECT_EQ(records.first_rounds()[i].chance_now, chances[i]) << i;
  }
  const std::string id = records.run_id();
  EXPECT_EQ(read(dir.path() / kRoundsFile),
            std::string(kRoundsHeader) + "\n" + id + ",1,9,lost,1.0,99.0,1,61.5\n" + id +
                ",2,14,won,3.0,99.6,2,\n" + id + ",3,20,won,3.0,100.2,2,100.0\n");
}

TEST(RunRecordsTest, RunsAtOnceKeepTheirRowsWholeAndApart) {
  const test_support::TempDir dir;
  constexpr int kRuns = 4;
  constexpr int kRounds = 300;
  std::vector<std::thread> runs;
  for (int n = 0; n < kRuns; ++n) {
    runs.emplace_back([&dir] {
      RunRecords records(in(dir.path()));
      for (int round = 0; round < kRounds; ++round) records.add_round(round % 37, 1.5, 0, 98.5);
      records.save_spins(std::vector<long long>(kRounds, 1));
    });
  }
  for (auto& run : runs) run.join();
  std::istringstream rounds(read(dir.path() / kRoundsFile));
  std::string line;
  std::getline(rounds, line);
  EXPECT_EQ(line, kRoundsHeader);
  std::map<std::string, int> last_round;
  while (std::getline(rounds, line)) {
    const auto id = line.substr(0, line.find(','));
    const int round = std::stoi(line.substr(id.size() + 1));
    EXPECT_EQ(round, ++last_round[id]) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 7) << line;
  }
  EXPECT_EQ(last_round.size(), static_cast<std::size_t>(kRuns));
  for (const auto& [id, count] : last_round) EXPECT_EQ(count, kRounds) << id;
}

// A file of any older layout is moved aside as it was, and a new file
// started; the run ids go on after its runs.
TEST(RunRecordsTest, AFileOfTheLayoutBeforeIsMovedAsideAndANewOneStarted) {
  struct Case {
    const char* file;
    std::string old_text;
    const char* moved_to;
    const char* header;  // of the new file
  };
  const Case cases[] = {
      {kRunsFile,
       "run_id,seed,casino,table,currency,base_unit,prog,mode,rounds,outcome,date,"
       "record_casino,strategy,record_base_unit,initial_balance,goal,balance,"
       "record_outcome,duration\n"
       "4,1,a,b,c,0.1,2,x,0,Won,05/03/2026,a,Orvanta,0.1,100.0,10.0,110.0,Won,00:00:01\n",
       "runs-old-layout.csv", kRunsHeader},
      {kRunsFile,
       std::string(kRunsHeaderBeforeStart) +
           "\n4,1,a,b,c,0.1,100.0,10.0,50.0,2,Agressive,0,0,no,0,virtual,3,05/03/2026,Orvanta,"
           "110.0,Won,00:00:01\n",
       "runs-old-layout.csv", kRunsHeader},
      {kBalancesFile, "run_id,series,position,value\n4,spins,0,0\n4,balances,0,100.0\n",
       "balances-old-layout.csv", kBalancesHeader},
      {kRoundsFile, std::string(kRoundsHeaderBeforeChance) + "\n4,1,5,1.0,99.0,1\n",
       "rounds-old-layout.csv", kRoundsHeader},
      {kRoundsFile, std::string(kRoundsHeaderBeforeOutcome) + "\n4,1,5,1.0,99.0,1,61.5\n",
       "rounds-old-layout.csv", kRoundsHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_text.substr(0, c.old_text.find('\n')));
    const test_support::TempDir dir;
    for (const char* taken : {"", "-2"}) {
      SCOPED_TRACE(taken);
      write(dir.path() / c.file, c.old_text);
      RunRecords records(in(dir.path()));
      const std::string moved =
          std::string(c.moved_to).insert(std::string(c.moved_to).size() - 4, taken);
      EXPECT_EQ(read(dir.path() / moved), c.old_text);
      EXPECT_FALSE(fs::exists(dir.path() / c.file));
      ASSERT_EQ(records.repairs().size(), 1u);
      EXPECT_THAT(records.repairs()[0], HasSubstr(moved));
      if (std::string(c.file) != kBalancesFile && *taken == '\0') {
        EXPECT_EQ(records.run_id(), "5");
      }
      records.add_round(9, 1.0, 0, 99.0);
      records.save_spins({0, 2});
      records.save_balances({100, 101.2});
      const RunRecord record{
          "05/03/2026", 0.1, 100, 10, 101.2, "Won", std::make_shared<DurationText>("00:00:02")};
      records.save_data(record, records.row_of(record));
      EXPECT_EQ(read(dir.path() / c.file).substr(0, read(dir.path() / c.file).find('\n')),
                c.header);
      for (const char* file : {kRunsFile, kRoundsFile, kBalancesFile})
        fs::remove(dir.path() / file);
    }
  }
}

// A folder refused for one of its files is left as it was: a file of an
// older layout is not moved aside, nor a row cut short cut off, before
// every file was found fit.
TEST(RunRecordsTest, AFolderRefusedForOneFileHasNoneMovedOrCut) {
  const std::string old_runs = std::string(kRunsHeaderBeforeStart) + "\n";
  const std::string torn_rounds = std::string(kRoundsHeader) + "\n1,1,5,lost,1.0,99.0,1,\n1,2";
  struct Case {
    const char* name;
    const char* file;  // the file that refuses the folder
    std::string text;  // empty: a folder in its place
    const char* says;
  };
  const Case kCases[] = {
      {"balances of another layout", kBalancesFile, "date,casino\n", "has another layout"},
      {"balances ending in a long unbroken tail", kBalancesFile,
       std::string(kBalancesHeader) + "\n" + std::string(100000, '9'), "without a line break"},
      {"a folder in the place of balances", kBalancesFile, "", "balances.csv"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const test_support::TempDir dir;
    write(dir.path() / kRunsFile, old_runs);
    write(dir.path() / kRoundsFile, torn_rounds);
    if (c.text.empty()) {
      fs::create_directory(dir.path() / c.file);
    } else {
      write(dir.path() / c.file, c.text);
    }
    EXPECT_THAT([&] { RunRecords records(in(dir.path())); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr(c.says)));
    EXPECT_EQ(read(dir.path() / kRunsFile), old_runs);
    EXPECT_FALSE(fs::exists(dir.path() / "runs-old-layout.csv"));
    EXPECT_EQ(read(dir.path() / kRoundsFile), torn_rounds);
  }
}

// The table refuses what it cannot play before its records open the
// folder: the older runs.csv there stays where it is.
TEST(RunRecordsTest, ATableRefusedLeavesTheOlderRecordsInPlace) {
  struct Case {
    const char* name;
    double balance;
    std::vector<double> spins;  // the wheel's; the history is drawn from it
  };
  const Case kCases[] = {
      {"a balance below zero", -5, std::vector<double>(20, 1)},
      {"a wheel that runs out before the history is drawn", 100, {1, 2, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const test_support::TempDir dir;
    const std::string old_runs = std::string(kRunsHeaderBeforeStart) + "\n";
    write(dir.path() / kRunsFile, old_runs);
    wheel::ScriptedSpins wheel(c.spins);
    VirtualClock clock;
    SimulatedTableOptions options;
    options.out_dir = dir.path();
    options.balance = c.balance;
    EXPECT_ANY_THROW({ SimulatedTable table(Catalogue::builtin(), wheel, clock, options); });
    EXPECT_EQ(read(dir.path() / kRunsFile), old_runs);
    EXPECT_FALSE(fs::exists(dir.path() / "runs-old-layout.csv"));
  }
}

// runs.csv gives the run's start on the run's clock, local time with its
// offset from UTC beside the record's date text; on the virtual clock
// the start is its day's local midnight and then its seconds. rounds.csv
// says whether each round was won or lost.
TEST(RunRecordsTest, TheStartIsLocalTimeWithItsOffsetAndEachRoundWonOrLost) {
  struct Case {
    const char* zone;  // TZ
    LocalDate today;
    double now;  // the virtual clock's seconds as the table opens
    const char* started;
  };
  const Case kCases[] = {
      {"UTC0", {2027, 1, 4}, 36334, "2027-01-04T10:05:34+00:00"},
      {"CET-1", {2027, 1, 4}, 36334, "2027-01-04T10:05:34+01:00"},
      {"NST+3:30", {2027, 1, 4}, 36334.9, "2027-01-04T10:05:34-03:30"},
      {"NPT-5:45", {2026, 12, 31}, 0, "2026-12-31T00:00:00+05:45"},
      {"UTC0", {2027, 1, 4}, 86400 + 5, "2027-01-05T00:00:05+00:00"},
#ifndef _WIN32  // a zone's own rules of summer time are POSIX's
      {"CET-1CEST,M3.5.0,M10.5.0/3", {2027, 7, 1}, 3600, "2027-07-01T01:00:00+02:00"},
      // Four hours after the midnight of the change to summer time.
      {"EST5EDT,M3.2.0,M11.1.0", {2027, 3, 14}, 4 * 3600, "2027-03-14T05:00:00-04:00"},
#endif
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.started);
    const test_support::ScopedTimeZone zone(c.zone);
    const test_support::TempDir dir;
    wheel::ScriptedSpins wheel(std::vector<double>(20, 1));
    VirtualClock clock(c.now, c.today);
    SimulatedTableOptions options;
    options.out_dir = dir.path();
    options.balance = 100;
    options.history = std::vector<int>{7, 8, 9};
    SimulatedTable table(Catalogue::builtin(), wheel, clock, options);
    EXPECT_EQ(table.run_records().started(), c.started);
    table.save_data({"04/01/2027", 0.1, 100, 10, 100, "Tied", table.format_time(2)});
    const auto fields = read_run_row(dir.path() / kRunsFile, "1");
    ASSERT_EQ(fields.size(), 23u);
    EXPECT_EQ(fields[17], (std::pair<std::string, std::string>{"date", "04/01/2027"}));
    EXPECT_EQ(fields[18], (std::pair<std::string, std::string>{"started", c.started}));
  }
  // Won: the table paid something back, as the level has it.
  const test_support::TempDir dir;
  RunRecords records(in(dir.path()));
  records.add_round(9, 1.0, 0, 99.0);
  records.add_round(14, 3.0, 3.6, 99.6);
  records.add_round(0, 0, 0, 99.6);      // nothing staked: no round
  records.add_round(3, 0.5, 0.3, 99.4);  // less back than staked, but its street won
  EXPECT_EQ(read(dir.path() / kRoundsFile),
            std::string(kRoundsHeader) +
                "\n1,1,9,lost,1.0,99.0,1,\n1,2,14,won,3.0,99.6,2,\n1,3,3,won,0.5,99.4,2,\n");
  EXPECT_TRUE(records.first_rounds()[1].won);
  EXPECT_FALSE(records.first_rounds()[0].won);
}

// The saved series go to balances.csv a point a row, the spin beside the
// balance at it; a series without the other leaves its fields empty.
TEST(RunRecordsTest, TheSavedSeriesArePointsOfOneKind) {
  // The rows read run id, position, spin, balance. The position counts from 0 and runs as far as
  // the longer series; a missing spin shows as two commas together, a missing balance as a comma
  // at the end. Every case has a folder of its own, so the id is 1 throughout.
  struct Case {
    const char* name;
    std::vector<long long> spins;  // empty: none saved
    std::vector<double> balances;  // empty: none saved
    const char* rows;
  };
  const Case cases[] = {
      {"both", {0, 1, 4}, {100, 99, 101.2}, "1,0,0,100.0\n1,1,1,99.0\n1,2,4,101.2\n"},
      {"fewer balances", {0, 1, 4}, {100}, "1,0,0,100.0\n1,1,1,\n1,2,4,\n"},
      {"spins alone", {0, 3}, {}, "1,0,0,\n1,1,3,\n"},
      {"balances alone", {}, {100, 120.0}, "1,0,,100.0\n1,1,,120.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test_support::TempDir dir;
    {
      RunRecords records(in(dir.path()));
      if (!c.spins.empty()) records.save_spins(c.spins);
      if (!c.balances.empty()) records.save_balances(c.balances);
    }  // spins waiting for their balances are written as the records close
    EXPECT_EQ(read(dir.path() / kBalancesFile), std::string(kBalancesHeader) + "\n" + c.rows);
  }
}

TEST(RunRecordsTest, AnyLayoutsRowOfARunReadsBack) {
  const test_support::TempDir dir;
  const auto file = dir.path() / kRunsFile;
  write(file, std::string(kRunsHeaderBeforeSettings) +
                  "\n1,7,\"a, \"\"b\"\"\",t,USD,0.1,3,Conservative,2,Won,05/03/2026,x,Orvanta,"
                  "0.1,100.0,10.0,110.0,Won,00:00:01\r\n"
                  "2,8,c,t,USD,0.1,3,Agressive,2,Lost,05/03/2026,c,Orvanta,0.1,100.0,10.0,50.0,"
                  "Lost,00:00:01\n"
                  "1,9,d,t,USD,0.1,3,Agressive,2,Lost,05/03/2026,d,Orvanta,0.1,100.0,10.0,50.0,"
                  "Lost,00:00:01\n");
  const auto value = [](const auto& fields, const std::string& name) {
    for (const auto& [column, text] : fields) {
      if (column == name) return text;
    }
    return std::string("missing");
  };
  // The last row of a run id is its record.
  EXPECT_EQ(value(read_run_row(file, "1"), "seed"), "9");
  EXPECT_EQ(value(read_run_row(file, "2"), "mode"), "Agressive");
  EXPECT_EQ(value(read_run_row(file, "2"), "max_loss"), "missing");
  write(file, std::string(kRunsHeaderBeforeSettings) +
                  "\n1,7,\"a, \"\"b\"\"\",t,USD,0.1,3,Conservative,2,Won,05/03/2026,x,Orvanta,"
                  "0.1,100.0,10.0,110.0,Won,00:00:01\r\n");
  EXPECT_EQ(value(read_run_row(file, "1"), "casino"), "a, \"b\"");

  RecordsOptions options = in(dir.path());
  options.settings.max_loss = "inf";
  options.settings.pause = "2";
  fs::remove(file);
  {
    RunRecords records(options);
    const RunRecord record{
        "05/03/2026", 0.1, 100, 10, 50, "Lost", std::make_shared<DurationText>("00:00:03")};
    records.save_data(record, records.row_of(record));
  }
  const auto fields = read_run_row(file, "1");
  EXPECT_EQ(value(fields, "max_loss"), "inf");
  EXPECT_EQ(value(fields, "pause"), "2");
  EXPECT_EQ(value(fields, "outcome"), "Lost");
  EXPECT_EQ(fields.size(), 23u);

  struct Refusal {
    const char* name;
    std::string text;  // of the file; empty: no file
    const char* run_id;
    const char* message;
  };
  const Refusal refusals[] = {
      {"no file", "", "1", "is not there"},
      {"another header", "date,casino\n1,a\n", "1", "is no runs.csv"},
      {"no such run", read(file), "3", "holds no run 3"},
      {"a row of another length", std::string(kRunsHeader) + "\n1,x\n", "1", "has 2 fields"},
      {"a row without end", std::string(kRunsHeader) + "\n1," + std::string(3 << 20, 'x'), "1",
       "a row longer than"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto other = dir.path() / "other.csv";
    fs::remove(other);
    if (!r.text.empty()) write(other, r.text);
    EXPECT_THAT([&] { read_run_row(other, r.run_id); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr(r.message)));
  }
}

// Another opening of the folder's lock file holds its lock, as another
// process would: the records wait for it on their clock, saying so, at most
// the bound, and run on as soon as it is let go.
class HeldFolder {
 public:
  explicit HeldFolder(const fs::path& dir)
      : lock_([&] {
          platform::RegularFile::open(dir / ".orvanta-records.lock", platform::FileAccess::kAppend)
              .close();
          return platform::RegularFile::open(dir / ".orvanta-records.lock",
                                             platform::FileAccess::kReadWrite);
        }()) {
    lock_.lock();
  }
  void let_go() {
    if (held_) lock_.unlock();
    held_ = false;
  }

 private:
  platform::RegularFile lock_;
  bool held_ = true;
};

struct LockWaitCase {
  const char* name;
  double let_go_after;  // seconds on the clock; 0: never
  bool gets_it;
  double waited;  // or up to a poll (0.05 s) more
  bool told;      // a wait as short as another run's row is not told
};

TEST(RunRecordsTest, AFolderLockedByAnotherIsWaitedForAtMostTheBoundSayingSo) {
  constexpr LockWaitCase kCases[] = {
      {"let go at once", 0.002, true, 0.002, false},
      {"let go within the quiet time", 0.2, true, 0.2, false},
      {"let go after 10 s", 10, true, 10, true},
      {"let go on the last try", 30, true, 30, true},
      {"let go too late", 30.05, false, 30, true},
      {"never let go", 0, false, 30, true},
  };
  for (const LockWaitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const test_support::TempDir dir;
    HeldFolder other(dir.path());
    VirtualClock clock;
    clock.on_sleep([&](double) {
      if (c.let_go_after > 0 && clock.now() >= c.let_go_after - 1e-9) other.let_go();
    });
    std::vector<std::string> told;
    RecordsOptions options = in(dir.path());
    options.lock_wait.clock = &clock;
    options.lock_wait.tell = [&](const std::string& what) { told.push_back(what); };
    if (c.gets_it) {
      const RunRecords records(options);
      EXPECT_EQ(records.run_id(), "1");
    } else {
      EXPECT_THAT([&] { RunRecords records(options); },
                  ::testing::ThrowsMessage<std::runtime_error>(
                      HasSubstr("stayed locked by another process (its file "
                                ".orvanta-records.lock) for 30 s")));
      EXPECT_FALSE(fs::exists(dir.path() / kRunsFile));
    }
    EXPECT_GE(clock.now(), c.waited - 1e-9);
    EXPECT_LE(clock.now(), std::min(c.waited + 0.05, 30 + 1e-9));
    ASSERT_EQ(told.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_THAT(told[0], HasSubstr("is locked by another process (its file "
                                     ".orvanta-records.lock); waiting for it, at most 30 s"));
    }
  }
}

TEST(RunRecordsTest, AFreeFolderIsNotWaitedFor) {
  const test_support::TempDir dir;
  VirtualClock clock;
  RecordsOptions options = in(dir.path());
  options.lock_wait.clock = &clock;
  options.lock_wait.tell = [](const std::string& what) { ADD_FAILURE() << what; };
  RunRecords records(options);
  records.add_round(5, 1, 0, 99);
  EXPECT_EQ(clock.sleep_count(), 0);
}

TEST(RunRecordsTest, AStopEndsTheWaitForTheFolderAtOnce) {
  // The command's clock throws from its sleep once a signal asked to stop.
  struct Stopped {};
  const test_support::TempDir dir;
  HeldFolder other(dir.path());
  VirtualClock clock;
  clock.on_sleep([&](double) {
    if (clock.sleep_count() == 3) throw Stopped{};
  });
  RecordsOptions options = in(dir.path());
  options.lock_wait.clock = &clock;
  EXPECT_THROW(RunRecords records(options), Stopped);
  EXPECT_EQ(clock.sleep_count(), 3);
}

TEST(RunRecordsTest, AfterAWaitThatGaveUpTheNextGivesUpAtOnce) {
  // A row that could not be written for the lock; the run's record, which
  // its end writes next, is not waited for again.
  const test_support::TempDir dir;
  VirtualClock clock;
  RecordsOptions options = in(dir.path());
  options.lock_wait.clock = &clock;
  int told = 0;
  options.lock_wait.tell = [&](const std::string&) { ++told; };
  RunRecords records(options);
  HeldFolder other(dir.path());
  EXPECT_THROW(records.add_round(5, 1, 0, 99), std::runtime_error);
  EXPECT_NEAR(clock.now(), 30, 1e-6);
  EXPECT_THAT([&] { records.save_balances({99}); },
              ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("locked by another process")));
  EXPECT_NEAR(clock.now(), 30, 1e-6);
  EXPECT_EQ(told, 1);
  other.let_go();
  records.save_balances({99});  // free again: written at once
  EXPECT_TRUE(fs::exists(dir.path() / kBalancesFile));
}

}  // namespace
}  // namespace orvanta::simhost

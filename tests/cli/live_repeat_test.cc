// The reader of `orvanta live --repeat`: the settings of a recorded run's
// row of runs.csv, and the rows that cannot repeat their run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/live_options.h"
#include "simhost/run_records.h"
#include "tests/fakes/temp_dir.h"

namespace orvanta::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A recorded run with every setting away from the options' defaults.
const std::map<std::string, std::string> kRecorded = {{"run_id", "3"},
                                                      {"seed", "7"},
                                                      {"casino", "Stake_com"},
                                                      {"table", "Instant Roulette"},
                                                      {"currency", "USD"},
                                                      {"base_unit", "0.2"},
                                                      {"initial_balance", "120.0"},
                                                      {"goal", "15.5"},
                                                      {"max_loss", "inf"},
                                                      {"prog", "4"},
                                                      {"mode", "Conservative"},
                                                      {"pause", "2"},
                                                      {"pause_time", "5"},
                                                      {"live_stats", "yes"},
                                                      {"light", "6"},
                                                      {"clock", "real"},
                                                      {"rounds", "12"},
                                                      {"date", "05/03/2026"},
                                                      {"started", "2026-03-05T10:05:34+01:00"},
                                                      {"strategy", "Orvanta"},
                                                      {"balance", "135.5"},
                                                      {"outcome", "Won"},
                                                      {"duration", "00:00:01"}};

// Writes runs.csv in `folder` with `header` and one row of `fields` in its
// columns (a column `fields` lacks is empty); returns its path.
std::filesystem::path write_runs(const std::filesystem::path& folder,
                                 const std::map<std::string, std::string>& fields,
                                 const std::string& header = simhost::kRunsHeader) {
  // The row is built by walking the header's column names, not the map, so the fields land in the
  // order of whichever layout is passed in. A field the header has no column for is dropped
  // without a word, which lets the same map serve older layouts too.
  std::string row;
  std::size_t at = 0;
  // `<=` keeps a last column whose name is empty. For "a,b" (size 3), `at` goes 0, 2, 4: the
  // second pass finds no comma, takes 3 as the end, and 4 stops the loop.
  while (at <= header.size()) {
    // `find` gives npos on the last column; `min` turns that into the header's end, so the length
    // below stays right and `at` cannot wrap round to 0 and loop for ever.
    const std::size_t comma = std::min(header.find(',', at), header.size());
    const auto found = fields.find(header.substr(at, comma - at));
    // The comma is written whether or not the column has a field, so a missing one still holds its
    // place: columns a,b,c with only a=1 and c=3 give "1,,3". Values are not quoted, so one with a
    // comma in it would shift the columns after it.
    if (at > 0) row += ',';
    if (found != fields.end()) row += found->second;
    at = comma + 1;
  }
  const auto file = folder / simhost::kRunsFile;
  // Binary mode keeps "\r\n" as written on every platform. The stream is a temporary, closed at
  // the end of this statement, so the whole file is on disk before its path is returned.
  std::ofstream(file, std::ios::binary) << header << "\r\n" << row << "\r\n";
  return file;
}

// `kRecorded` with `name` set to `value`.
std::map<std::string, std::string> recorded_with(const std::string& name,
                                                 const std::string& value) {
  auto fields = kRecorded;
  // Replaces the value, or adds the name if it is new; an added name still needs a column in the
  // header to reach the file.
  fields[name] = value;
  return fields;
}

TEST(ApplyRepeat, SetsEverySettingOfTheRecordedRun) {
  const test_support::TempDir dir;
  const auto file = write_runs(dir.path(), kRecorded);
  LiveOptions options;
  options.repeat = file.string() + ":3";
  // Set beforehand so that the last check shows apply_repeat switching it off, rather than finding
  // it off already.
  options.settings_file = true;
  apply_repeat(options);
  EXPECT_EQ(options.wheel.seed, 7u);
  EXPECT_EQ(options.choice.casino, "Stake_com");
  EXPECT_EQ(options.choice.table, "Instant Roulette");
  EXPECT_EQ(options.choice.currency, "USD");
  // Compared exactly, not within a tolerance: the text "0.2" has to be read as the same double the
  // compiler makes of the literal 0.2.
  EXPECT_EQ(options.amounts.base_unit, 0.2);
  EXPECT_EQ(options.amounts.initial_balance, 120);
  EXPECT_EQ(options.amounts.goal, 15.5);
  // An infinite loss limit is a valid setting, whereas "inf" as a base unit or initial balance is
  // refused in the table further down.
  EXPECT_EQ(options.amounts.max_loss, std::numeric_limits<double>::infinity());
  EXPECT_EQ(options.prog, 4);
  EXPECT_EQ(options.mode, "Conservative");
  EXPECT_EQ(options.pause, 2);
  EXPECT_EQ(options.pause_time, 5);
  EXPECT_EQ(options.light, 6);
  EXPECT_TRUE(options.live_stats);
  EXPECT_TRUE(options.real_time);
  EXPECT_FALSE(options.settings_file);
}

TEST(ApplyRepeat, ReadsABareIdFromTheRunsOfTheOutputFolder) {
  const test_support::TempDir dir;
  // The returned path is not needed here: the file bears the name kRunsFile, and apply_repeat has
  // to find it from `out` and the bare ID alone. The clock is changed to "virtual" to cover the
  // value that gives real_time false.
  write_runs(dir.path(), recorded_with("clock", "virtual"));
  LiveOptions options;
  options.repeat = "3";
  options.out = dir.path().string();
  apply_repeat(options);
  EXPECT_EQ(options.amounts.goal, 15.5);
  EXPECT_FALSE(options.real_time);
}

TEST(ApplyRepeat, GivenPocketsPlayAgainARunThatPlayedGivenPockets) {
  const test_support::TempDir dir;
  // An empty seed is how a record shows that its run played given pockets. Such a row repeats only
  // when the pockets are given again, and no seed may be set beside them; the refusals below cover
  // an empty seed without pockets and a seed with them.
  const auto file = write_runs(dir.path(), recorded_with("seed", ""));
  LiveOptions options;
  options.repeat = file.string() + ":3";
  options.wheel.spins = {4, 5, 6};
  apply_repeat(options);
  EXPECT_FALSE(options.wheel.seed);
  EXPECT_EQ(options.prog, 4);
}

// Every field read from the record, each with a bad recorded value: a
// refusal that names the file, the run and the field as recorded, never an
// option that was not typed.
TEST(ApplyRepeat, RefusesARowThatCannotRepeatItsRun) {
  // The bound as the messages print it, shared by the cases for a single amount and for a sum.
  // Just below 2^45 neighbouring doubles lie 2^-8, about 0.004, apart.
  const std::string largest = "35184372088832 (2^45)";
  struct Case {
    const char* name;   // the field changed
    const char* value;  // its text in the row
    bool spins;         // --spins given
    std::string says;   // what the refusal says after "FILE: run 3: "
  };
  // Each case changes one field of a row that otherwise repeats; seed 7 is the recorded value, so
  // there the given pockets alone cause the refusal. The goal 35184372088800 is itself under the
  // bound, but with the balance of 120 it makes 35184372088920, which is over it. Names match by
  // exact case, hence "stake_com" is refused with a suggestion. "Agressive" is the spelling the
  // strategy's mode has, so correcting it here would break the case. The last case expects a
  // control character to be shown as visible text.
  const Case kCases[] = {
      {"prog", "", false,
       "it took its settings from the settings file, which it emptied; they are not in its "
       "record, so it cannot be repeated"},
      {"seed", "", false,
       "it played given pockets, which its record does not hold; give them again with --spins"},
      {"seed", "7", true, "it drew its pockets from the seed 7; --spins would play others"},
      {"seed", "-1", false,
       "the recorded seed is not a whole number from 0 to 18446744073709551615: -1"},
      {"casino", "stake_com", false,
       "the recorded casino \"stake_com\" is not in the embedded host's catalogue (known: "
       "\"BCGame\", \"Shuffle\", \"Simulated Casino\", \"Stake_com\", \"Stake_us\"); did you mean "
       "\"Stake_com\"?"},
      {"table", "Instant", false,
       "the recorded table of Stake_com \"Instant\" is not in the embedded host's catalogue "
       "(known: \"Immersive Roulette\", \"Instant Roulette\")"},
      {"currency", "usd", false,
       "the recorded currency of Stake_com / Instant Roulette \"usd\" is not in the embedded "
       "host's catalogue"},
      {"base_unit", "0.1x", false, "the recorded base unit is not an amount: 0.1x"},
      {"base_unit", "0", false, "the recorded base unit is not a finite amount above zero: 0"},
      {"base_unit", "inf", false, "the recorded base unit is not a finite amount above zero: inf"},
      {"base_unit", "0.001", false,
       "the recorded base unit rounds to 0.00 per street, so the run would stake nothing: 0.001"},
      {"base_unit", "NaN", false, "the recorded base unit is not a number: NaN"},
      {"initial_balance", "NaN", false, "the recorded initial balance is not a number: NaN"},
      {"initial_balance", "1e16", false,
       "the recorded initial balance is out of range: a double holds the cents of amounts below " +
           largest + " either side of zero: 1e16"},
      {"initial_balance", "inf", false, "the recorded initial balance is not finite: inf"},
      {"initial_balance", "-5", false, "the recorded initial balance is below zero: -5"},
      {"goal", "", false, "the recorded goal is empty"},
      {"goal", "nan", false, "the recorded goal is not a number: nan"},
      {"goal", "35184372088800", false,
       "the recorded initial balance + goal is out of range: 35184372088920.00, and a double "
       "holds the cents of balances below " +
           largest + " either side of zero"},
      {"max_loss", "NaN", false, "the recorded loss limit is not a number: NaN"},
      {"max_loss", "ten", false, "the recorded loss limit is not an amount: ten"},
      {"prog", "0", false, "the recorded prog is not a whole number from 1 to 1000000: 0"},
      {"mode", "Bold", false, "the recorded mode is not a mode of the strategy: Bold"},
      {"mode", "Aggressive", false,
       "the recorded mode is not a mode of the strategy: Aggressive; did you mean Agressive?"},
      {"pause", "two", false,
       "the recorded pause is not a whole number from 0 to 9223372036854775807: two"},
      {"pause_time", "-5", false,
       "the recorded pause time is not a whole number from 0 to 9223372036854775807: -5"},
      {"live_stats", "maybe", false, "the recorded live stats is not yes or no: maybe"},
      {"light", "1.5", false,
       "the recorded light is not a whole number from 0 to 9223372036854775807: 1.5"},
      {"clock", "sundial", false, "the recorded clock is not virtual or real: sundial"},
      {"clock", "\x1b[31mreal", false, "the recorded clock is not virtual or real: \\x1b[31mreal"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    // A fresh folder for each case, so no case can read the row of the one before.
    const test_support::TempDir dir;
    const auto file = write_runs(dir.path(), recorded_with(c.name, c.value));
    LiveOptions options;
    options.repeat = file.string() + ":3";
    if (c.spins) options.wheel.spins = {4, 5, 6};
    // Caught by hand because the same message is checked several times over. If apply_repeat
    // returns, ADD_FAILURE records it without leaving the loop, so the remaining cases still run.
    try {
      apply_repeat(options);
      ADD_FAILURE() << "repeated";
    } catch (const std::invalid_argument& refusal) {
      // Only the start is compared, so a message may go on after the expected text, as a list of
      // known names could.
      EXPECT_THAT(refusal.what(), StartsWith(file.string() + ": run 3: " + c.says));
      // These options were not typed, so naming one would send the user looking for a mistake in
      // the command line instead of the record. --spins is not in the list because both refusals
      // about given pockets rightly name it.
      for (const char* option : {"--base-unit", "--initial-balance", "--goal", "--max-loss",
                                 "--prog", "--mode", "--casino"}) {
        EXPECT_THAT(refusal.what(), Not(HasSubstr(option)));
      }
    }
  }
}

// --repeat reads the runs of this layout and of the one before it, alike;
// of the first layout, which has no loss limit, it says why it cannot.
TEST(ApplyRepeat, ReadsTheRunsOfEveryLayoutThatHoldsTheSettings) {
  struct Case {
    const char* name;
    const char* header;
    bool repeats;
  };
  // The headers come from the code that defines the layouts, so the test follows them if they
  // change. A new layout that holds the settings needs its own line here.
  const Case kCases[] = {
      {"this layout", simhost::kRunsHeader, true},
      {"the layout before the start time", simhost::kRunsHeaderBeforeStart, true},
      {"the layout before the settings", simhost::kRunsHeaderBeforeSettings, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const test_support::TempDir dir;
    // The same fields go under each header; write_runs leaves out those that the layout has no
    // column for.
    const auto file = write_runs(dir.path(), kRecorded, c.header);
    LiveOptions options;
    options.repeat = file.string() + ":3";
    if (!c.repeats) {
      // ThrowsMessage calls the lambda itself and fails if nothing is thrown or the type is
      // another. The start of the message is matched too, so the file and the run have to be
      // named.
      EXPECT_THAT(
          [&] { apply_repeat(options); },
          ::testing::ThrowsMessage<std::invalid_argument>(StartsWith(
              file.string() + ": run 3: it was recorded by an older build, without its loss "
                              "limit, pause and pause time")));
      // A refused row leaves no settings to compare, so the checks below are for the layouts that
      // repeat.
      continue;
    }
    apply_repeat(options);
    EXPECT_EQ(options.wheel.seed, 7u);
    EXPECT_EQ(options.choice.table, "Instant Roulette");
    EXPECT_EQ(options.amounts.goal, 15.5);
    EXPECT_EQ(options.amounts.max_loss, std::numeric_limits<double>::infinity());
    EXPECT_EQ(options.prog, 4);
    EXPECT_EQ(options.mode, "Conservative");
    EXPECT_EQ(options.pause_time, 5);
    EXPECT_EQ(options.light, 6);
    EXPECT_TRUE(options.real_time);
  }
}

TEST(ApplyRepeat, RefusesARunNamedAsNeitherFileAndIdNorId) {
  // In turn: a word that is no number, a file without an ID, an ID with a letter after its digits,
  // and no text at all. The third shows that the ID must be a number to its end, not merely begin
  // with one. No file is written, so the refusal has to come from the form of the text.
  for (const char* repeat : {"three", "runs.csv:", "runs.csv:3a", ""}) {
    SCOPED_TRACE(repeat);
    LiveOptions options;
    options.repeat = repeat;
    EXPECT_THAT([&] { apply_repeat(options); },
                ::testing::ThrowsMessage<std::invalid_argument>(
                    HasSubstr("name a run as FILE:ID or as the ID of a run in --out")));
  }
}

TEST(ApplyRepeat, RefusesARowOfTheLayoutWithoutTheLossLimit) {
  const test_support::TempDir dir;
  // kRecorded does hold a loss limit, but this header has no column for it, so it never reaches
  // the file.
  const auto file = write_runs(dir.path(), kRecorded, simhost::kRunsHeaderBeforeSettings);
  LiveOptions options;
  options.repeat = file.string() + ":3";
  EXPECT_THAT([&] { apply_repeat(options); },
              ::testing::ThrowsMessage<std::invalid_argument>(HasSubstr(
                  "was recorded by an older build, without its loss limit, pause and pause time")));
}

TEST(ApplyRepeat, ARunNotInTheFileIsTheRecordsError) {
  const test_support::TempDir dir;
  const auto file = write_runs(dir.path(), kRecorded);
  LiveOptions options;
  // The file holds run 3 alone, so ID 4 is well formed but matches no row.
  options.repeat = file.string() + ":4";
  // The type matters: std::invalid_argument is a logic_error and not a runtime_error, so this
  // fails if a missing run is reported in the way of a malformed name or an unrepeatable row.
  EXPECT_THROW(apply_repeat(options), std::runtime_error);
}

}  // namespace
}  // namespace orvanta::cli

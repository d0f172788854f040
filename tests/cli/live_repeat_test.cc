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
                                                      {"strategy", "Orvanta"},
                                                      {"balance", "135.5"},
                                                      {"outcome", "Won"},
                                                      {"duration", "00:00:01"}};

// Writes runs.csv in `folder` with `header` and one row of `fields` in its
// columns (a column `fields` lacks is empty); returns its path.
std::filesystem::path write_runs(const std::filesystem::path& folder,
                                 const std::map<std::string, std::string>& fields,
                                 const std::string& header = simhost::kRunsHeader) {
  std::string row;
  std::size_t at = 0;
  while (at <= header.size()) {
    const std::size_t comma = std::min(header.find(',', at), header.size());
    const auto found = fields.find(header.substr(at, comma - at));
    if (at > 0) row += ',';
    if (found != fields.end()) row += found->second;
    at = comma + 1;
  }
  const auto file = folder / simhost::kRunsFile;
  std::ofstream(file, std::ios::binary) << header << "\r\n" << row << "\r\n";
  return file;
}

// `kRecorded` with `name` set to `value`.
std::map<std::string, std::string> recorded_with(const std::string& name,
                                                 const std::string& value) {
  auto fields = kRecorded;
  fields[name] = value;
  return fields;
}

TEST(ApplyRepeat, SetsEverySettingOfTheRecordedRun) {
  const test_support::TempDir dir;
  const auto file = write_runs(dir.path(), kRecorded);
  LiveOptions options;
  options.repeat = file.string() + ":3";
  options.settings_file = true;
  apply_repeat(options);
  EXPECT_EQ(options.wheel.seed, 7u);
  EXPECT_EQ(options.choice.casino, "Stake_com");
  EXPECT_EQ(options.choice.table, "Instant Roulette");
  EXPECT_EQ(options.choice.currency, "USD");
  EXPECT_EQ(options.amounts.base_unit, 0.2);
  EXPECT_EQ(options.amounts.initial_balance, 120);
  EXPECT_EQ(options.amounts.goal, 15.5);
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
  const auto file = write_runs(dir.path(), recorded_with("seed", ""));
  LiveOptions options;
  options.repeat = file.string() + ":3";
  options.wheel.spins = {4, 5, 6};
  apply_repeat(options);
  EXPECT_FALSE(options.wheel.seed);
  EXPECT_EQ(options.prog, 4);
}

TEST(ApplyRepeat, RefusesARowThatCannotRepeatItsRun) {
  struct Case {
    const char* name;   // the field changed
    const char* value;  // its text in the row
    bool spins;         // --spins given
    const char* says;   // what the refusal says after "run 3 of FILE"
  };
  const Case kCases[] = {
      {"prog", "", false,
       " took its settings from the settings file, which it emptied; they are not in its "
       "record, so it cannot be repeated"},
      {"seed", "", false,
       " played given pockets, which its record does not hold; give them "
       "again with --spins"},
      {"seed", "7", true, " drew its pockets from the seed 7; --spins would play others"},
      {"seed", "-1", false, ": its seed \"-1\" "},
      {"base_unit", "0.1x", false, ": its base_unit \"0.1x\" is no amount"},
      {"goal", "", false, ": its goal \"\" is no amount"},
      {"initial_balance", "1e16", false, ": its initial_balance \"1e16\" is no amount"},
      {"prog", "0", false, ": its prog \"0\" "},
      {"pause", "two", false, ": its pause \"two\" "},
      {"mode", "Bold", false, ": its mode \"Bold\" is not a mode of the strategy"},
      {"live_stats", "maybe", false, ": its live_stats \"maybe\" is not yes or no"},
      {"clock", "sundial", false, ": its clock \"sundial\" is not virtual or real"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    const test_support::TempDir dir;
    const auto file = write_runs(dir.path(), recorded_with(c.name, c.value));
    LiveOptions options;
    options.repeat = file.string() + ":3";
    if (c.spins) options.wheel.spins = {4, 5, 6};
    try {
      apply_repeat(options);
      ADD_FAILURE() << "repeated";
    } catch (const std::invalid_argument& refusal) {
      EXPECT_THAT(refusal.what(), StartsWith("run 3 of " + file.string() + c.says));
    }
  }
}

TEST(ApplyRepeat, RefusesARunNamedAsNeitherFileAndIdNorId) {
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
  options.repeat = file.string() + ":4";
  EXPECT_THROW(apply_repeat(options), std::runtime_error);
}

}  // namespace
}  // namespace orvanta::cli

// The settings read-in on a temporary application-data folder.

#include "strategy/settings/settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "simhost/virtual_clock.h"
#include "strategy/rules/errors.h"
#include "strategy/settings/settings_reader.h"
#include "tests/fakes/temp_app_data.h"

namespace orvanta {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

namespace fs = std::filesystem;

// gtest builds a new fixture object for each TEST_F, so a test starts with its own env_ and a
// clock_ without recorded sleeps. Hooks set on the clock play the host that writes the file while
// the read-in waits.
class SettingsFileTest : public testing::Test {
 protected:
  RunSettings read_in() { return read_in_settings(env_, clock_); }

  fakes::TempAppData env_;
  simhost::VirtualClock clock_;
};

TEST_F(SettingsFileTest, ReadsTheFourSettingsAndEmptiesTheFile) {
  struct Case {
    const char* content;
    RunSettings expected;
  };
  // Expected values stand in the order pause, pause_time, prog, option. Fractions are cut towards
  // zero (7.9 gives 7, 5.7 gives 5), text may carry blanks and a sign (" +4 " gives 4), true
  // counts as 1, and the unknown member "x" is ignored. An empty "mins" passes in the first case
  // because a pause of 0 leaves it unread.
  const Case kCases[] = {
      {R"({"pause": "0", "mins": "", "prog": "3", "option_menu_mode": "Conservative"})",
       {0, 0, 3, "Conservative"}},
      {R"({"pause": "2", "mins": "5", "prog": "2", "option_menu_mode": "Agressive"})",
       {2, 5, 2, "Agressive"}},
      {R"({"pause": 3, "mins": 7.9, "prog": " +4 ", "option_menu_mode": "Agressive", "x": 1})",
       {3, 7, 4, "Agressive"}},
      {R"({"pause": true, "mins": "-1", "prog": 5.7, "option_menu_mode": "anything"})",
       {1, -1, 5, "anything"}},
      {R"({"prog": "2", "option_menu_mode": 5})", {0, 0, 2, "5"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.content);
    env_.write_settings(c.content);
    EXPECT_EQ(read_in(), c.expected);
    EXPECT_EQ(fs::file_size(env_.settings_file()), 0u);
  }
  // The clock is shared by all the cases, so one sleep in any of them would show that a filled
  // file was waited for.
  EXPECT_TRUE(clock_.sleeps().empty());
}

// "never read" is no number, so any attempt to convert "mins" would throw and fail the test. The
// bare "" entry leaves the "pause" member out altogether.
TEST_F(SettingsFileTest, ValuesThatMeanNoPauseLeaveMinsUnread) {
  for (const char* pause :
       {R"("pause": 0,)", R"("pause": 0.0,)", R"("pause": false,)", R"("pause": " ",)",
        R"("pause": "",)", R"("pause": null,)", "", R"("pause": "0",)", R"("pause": "00",)"}) {
    SCOPED_TRACE(pause);
    env_.write_settings(std::string("{") + pause + R"("mins": "never read", "prog": 3})");
    const RunSettings settings = read_in();
    EXPECT_EQ(settings.pause, 0);
    EXPECT_EQ(settings.pause_time, 0);
  }
}

TEST_F(SettingsFileTest, ValuesThatDoNotConvertNameTheFileAndTheKey) {
  struct Case {
    const char* content;
    const char* key;
    bool wrong_kind;  // TypeMismatch rather than a refused value
  };
  // A missing member, or an array in place of a number, is the wrong kind. Text that is no whole
  // number is a refused value: "2.5" fails as text, although the number 5.7 is accepted and cut.
  // The last two cases reach "mins" only because their pause is 2, not 0.
  constexpr Case kCases[] = {
      {R"({"pause": "0"})", "\"prog\"", true},
      {R"({"prog": ""})", "\"prog\"", false},
      {R"({"prog": "2.5"})", "\"prog\"", false},
      {R"({"prog": "3x"})", "\"prog\"", false},
      {R"({"prog": "+-3"})", "\"prog\"", false},
      {R"({"prog": [3]})", "\"prog\"", true},
      {R"({"pause": "two", "prog": 3})", "\"pause\"", false},
      {R"({"pause": 2, "prog": 3})", "\"mins\"", true},
      {R"({"pause": 2, "mins": "", "prog": 3})", "\"mins\"", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.content);
    env_.write_settings(c.content);
    // Written out instead of EXPECT_THROW because the message and the dynamic type are both
    // examined.
    try {
      read_in();
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(kSettingsFileName), std::string::npos) << message;
      EXPECT_NE(message.find(c.key), std::string::npos) << message;
      // Catching by reference keeps the thrown type, so the cast tells a TypeMismatch from a plain
      // invalid_argument.
      EXPECT_EQ(dynamic_cast<const TypeMismatch*>(&error) != nullptr, c.wrong_kind) << message;
    }
  }
}

// With the next test this fixes the order of steps: the text is parsed first, then the file is
// emptied, then the members are taken. A parse failure therefore leaves the half-written text in
// place.
TEST_F(SettingsFileTest, TextThatIsNotJsonFailsAndKeepsTheFile) {
  env_.write_settings("{\"prog\": ");
  EXPECT_THAT([&] { read_in(); },
              ThrowsMessage<std::invalid_argument>(HasSubstr(kSettingsFileName)));
  EXPECT_EQ(env_.settings_text(), "{\"prog\": ");
}

TEST_F(SettingsFileTest, ADocumentThatIsNotAnObjectFailsAfterTheFileIsEmptied) {
  env_.write_settings("[1, 2]");
  EXPECT_THROW(read_in(), TypeMismatch);
  EXPECT_EQ(env_.settings_text(), "");
}

// The folder has to exist even though the read-in fails, so it is created before the file is
// looked for. The file itself must not be created as a side effect.
TEST_F(SettingsFileTest, AMissingFileIsFileNotFoundAndTheFolderIsCreated) {
  try {
    read_in();
    ADD_FAILURE() << "no error";
  } catch (const fs::filesystem_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  }
  EXPECT_TRUE(fs::is_directory(env_.settings_file().parent_path()));
  EXPECT_FALSE(fs::exists(env_.settings_file()));
}

TEST_F(SettingsFileTest, WithoutAppDataThePathCannotBeBuilt) {
  env_.variables.erase("APPDATA");
  EXPECT_THROW(read_in(), std::runtime_error);
}

TEST_F(SettingsFileTest, AnEmptyFileIsPolledUntilTheHostHasFinishedWritingIt) {
  env_.write_settings("");
  // The host starts writing after two seconds and needs half a second; a
  // read in between would see half a document.
  const std::string full =
      R"({"pause": "1", "mins": "2", "prog": "4", "option_menu_mode": "Agressive"})";
  // At 2.0 the factor is 2.0 * 4 - 7 = 1, which writes a third of the text; at 2.25 it is 2, which
  // writes two thirds. From 2.5 on, each sleep writes the whole text again.
  clock_.on_sleep([&](double) {
    if (clock_.now() >= 2.0 && clock_.now() < 2.5) {
      env_.write_settings(
          full.substr(0, full.size() * static_cast<std::size_t>(clock_.now() * 4 - 7) / 3));
    } else if (clock_.now() >= 2.5) {
      env_.write_settings(full);
    }
  });
  EXPECT_EQ(read_in(), (RunSettings{1, 2, 4, "Agressive"}));
  EXPECT_EQ(env_.settings_text(), full);  // read while waiting, not emptied again
  for (const double sleep : clock_.sleeps()) EXPECT_EQ(sleep, kSettingsPollSeconds);
  // The text is whole from 2.5 on, yet the read-in may not return before 2.75: it must not take
  // the text at the moment it appears.
  EXPECT_GE(clock_.now(), 2.75);
}

// The text "null" is valid JSON but holds no settings, so it is waited out like an empty file
// instead of being refused as a non-object.
TEST_F(SettingsFileTest, AJsonNullCountsAsNoSettingsYet) {
  env_.write_settings("null");
  clock_.on_sleep([&](double) {
    if (clock_.now() >= 1.0) env_.write_settings(R"({"prog": 2})");
  });
  EXPECT_EQ(read_in().prog, 2);
  EXPECT_GE(clock_.now(), 1.0);
}

TEST_F(SettingsFileTest, WholeNumbersBeyondTheSettingsRangeOverflowNamingTheFileAndTheKey) {
  struct Case {
    const char* content;
    const char* key;
  };
  // The second and third values lie one beyond either end of the 64-bit range, and
  // 9223372036854775808.0 is 2^63 exactly. -1E400 becomes minus infinity when parsed, and counts
  // as overflow too. The last case needs its pause of 1, or "mins" would stay unread.
  constexpr Case kCases[] = {
      {R"({"prog": 1000000000000000000000000000000})", "\"prog\""},
      {R"({"prog": 9223372036854775808})", "\"prog\""},
      {R"({"prog": -9223372036854775809})", "\"prog\""},
      {R"({"prog": 9223372036854775808.0})", "\"prog\""},
      {R"({"prog": 1e30})", "\"prog\""},
      {R"({"prog": -1E400})", "\"prog\""},
      {R"({"prog": Infinity})", "\"prog\""},
      {R"({"prog": " 99999999999999999999 "})", "\"prog\""},
      {R"({"pause": 1e300, "prog": 2})", "\"pause\""},
      {R"({"pause": 1, "mins": -99999999999999999999, "prog": 2})", "\"mins\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.content);
    env_.write_settings(c.content);
    EXPECT_THAT([&] { read_in(); }, ThrowsMessage<std::overflow_error>(
                                        AllOf(HasSubstr(kSettingsFileName), HasSubstr(c.key))));
  }
}

// Both ends of the 64-bit range still fit. An absent mode comes out as the text "null". NaN has no
// size to overflow with, so it is an invalid_argument instead.
TEST_F(SettingsFileTest, TheLargestWholeNumbersAndNaN) {
  env_.write_settings(
      R"({"pause": -9223372036854775808, "mins": 9223372036854775807, "prog": -9.2e18})");
  EXPECT_EQ(read_in(), (RunSettings{INT64_MIN, INT64_MAX, -9'200'000'000'000'000'000, "null"}));
  env_.write_settings(R"({"prog": NaN})");
  EXPECT_THROW(read_in(), std::invalid_argument);
}

// The text is written anew from the parsed value, not copied from the file: blanks in the array
// vanish and 1e400 turns into Infinity, while a long integer keeps all its digits.
TEST_F(SettingsFileTest, AModeThatIsNoTextIsTakenAsItsJsonText) {
  for (const auto& [mode, option] :
       {std::pair{"5.0", "5.0"}, std::pair{"1e400", "Infinity"},
        std::pair{"[1, {\"a\": null}]", "[1,{\"a\":null}]"},
        std::pair{"123456789012345678901234567890", "123456789012345678901234567890"}}) {
    SCOPED_TRACE(mode);
    env_.write_settings(std::string(R"({"prog": 2, "option_menu_mode": )") + mode + "}");
    EXPECT_EQ(read_in().option, option);
  }
}

// A failure of a file operation, injected.
class InjectedFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Forwards to the temporary folder but fails the n-th file operation, before
// it starts or after it has done its work.
class FailingEnv final : public EnvWrapper {
 public:
  FailingEnv(Env& target, int fail_at, bool after)
      : EnvWrapper(target), fail_at_(fail_at), after_(after) {}

  void create_directories(const fs::path& dir) override {
    operation("create_directories", [&] { EnvWrapper::create_directories(dir); });
  }
  std::uintmax_t file_size(const fs::path& file) override {
    // operation() returns nothing, so the result travels through a captured local. When the
    // failure comes after the call, the throw skips the return and the caller never sees the
    // value.
    std::uintmax_t size = 0;
    operation("file_size", [&] { size = EnvWrapper::file_size(file); });
    return size;
  }
  std::string read_text(const fs::path& file) override {
    std::string text;
    operation("read_text", [&] { text = EnvWrapper::read_text(file); });
    return text;
  }
  void write_text(const fs::path& file, std::string_view text) override {
    operation("write_text", [&] { EnvWrapper::write_text(file, text); });
  }

  const std::string& failed() const { return failed_; }

 private:
  // Counts the operations of all four kinds together, so fail_at 1 hits the first one whatever it
  // is. The name is stored before the throw for the test to compare. With after_ set, the work on
  // the file is done and stands, but the caller still sees a failure.
  template <typename Call>
  void operation(const char* name, Call call) {
    const bool fails = ++count_ == fail_at_;
    if (fails) failed_ = name;
    if (fails && !after_) throw InjectedFailure(name);
    call();
    if (fails) throw InjectedFailure(name);
  }

  int count_ = 0;
  int fail_at_;
  bool after_;
  std::string failed_;
};

TEST_F(SettingsFileTest, AFailingFileOperationReachesTheCallerAndNeverTearsTheFile) {
  const std::string settings = R"({"pause": "1", "mins": "2", "prog": "4"})";
  struct Case {
    const char* name;
    bool written_at_start;  // else the host writes it while the run waits
    bool after;
  };
  constexpr Case kCases[] = {
      {"settings waiting, failure before the operation", true, false},
      {"settings waiting, failure after the operation", true, true},
      {"settings written later, failure before the operation", false, false},
      {"settings written later, failure after the operation", false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> failed;
    // Fails operation 1, then 2, and so on, until n exceeds the number of operations a run makes;
    // that run succeeds and leaves the loop through the break.
    for (int n = 1;; ++n) {
      SCOPED_TRACE("failing operation " + std::to_string(n));
      // ASSERT leaves the test, which keeps a read-in that never succeeds from looping for ever.
      ASSERT_LT(n, 100) << "the read-in never succeeded";
      // An earlier round may have left the file empty, so each starts from the same content. This
      // goes through env_ and not the failing wrapper, so it is not counted.
      env_.write_settings(c.written_at_start ? settings : "");
      simhost::VirtualClock clock;
      clock.on_sleep([&](double) {
        // Writes only into an empty file, so settings still waiting there are left alone.
        if (clock.now() >= 1.0 && env_.settings_text().empty()) env_.write_settings(settings);
      });
      FailingEnv failing(env_, n, c.after);
      try {
        EXPECT_EQ(read_in_settings(failing, clock), (RunSettings{1, 2, 4, "null"}));
        break;
      } catch (const InjectedFailure& error) {
        EXPECT_EQ(error.what(), failing.failed());
        failed.insert(failing.failed());
      }
      ASSERT_TRUE(fs::exists(env_.settings_file()));
      const std::string left = env_.settings_text();
      // Either the whole settings or nothing may remain, since a part of them would be read as a
      // broken document next time.
      EXPECT_TRUE(left == settings || left.empty()) << left;
    }
    // Shows that the sweep made each of the four kinds of operation fail at least once in this
    // case.
    EXPECT_EQ(failed, (std::set<std::string>{"create_directories", "file_size", "read_text",
                                             "write_text"}));
  }
}

// Nothing is converted at this stage: "2" stays text, absent members come as null, and "other" is
// dropped.
TEST(ProcessPauseMins, GivesTheFourMembersAsParsed) {
  const auto data = read_settings_document(R"({"pause": "2", "prog": 3, "other": 1})", "test");
  const auto [pause, mins, prog, mode] = process_pause_mins(data);
  EXPECT_EQ(pause, "2");
  EXPECT_TRUE(mins.is_null());
  EXPECT_EQ(prog, 3);
  EXPECT_TRUE(mode.is_null());
}

}  // namespace
}  // namespace orvanta

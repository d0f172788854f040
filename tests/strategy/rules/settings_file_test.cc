// The settings read-in on a temporary application-data folder.

#include "strategy/rules/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "simhost/virtual_clock.h"
#include "strategy/rules/errors.h"
#include "strategy/rules/settings_reader.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

// The real file system, with APPDATA pointing into a fresh temporary folder.
class TempAppData final : public Env {
 public:
  // A fresh folder of its own, so that test processes run side by side.
  TempAppData() {
    std::random_device entropy;
    // create_directory returns false when the folder already exists, so the loop draws another
    // number until this object has made a folder that nobody else holds.
    do {
      root_ = fs::temp_directory_path() / ("orvanta-settings-" + std::to_string(entropy()));
    } while (!fs::create_directory(root_));
  }
  ~TempAppData() override {
    // The overload with an error code reports a failed removal instead of throwing, which a
    // destructor must not do.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Only APPDATA is ever answered; other names count as unset. The AppData/Roaming folder it
  // points to does not exist at first, so the code under test has to create it.
  std::optional<std::string> get_variable(std::string_view name) override {
    if (name == "APPDATA" && app_data_set_) return (root_ / "AppData" / "Roaming").string();
    return std::nullopt;
  }
  void create_directories(const fs::path& dir) override { system_env().create_directories(dir); }
  std::uintmax_t file_size(const fs::path& file) override { return system_env().file_size(file); }
  std::string read_text(const fs::path& file) override { return system_env().read_text(file); }
  void write_text(const fs::path& file, std::string_view text) override {
    system_env().write_text(file, text);
  }

  void unset_app_data() { app_data_set_ = false; }

  // Has to match the path that the read-in builds from APPDATA, or the tests would write one file
  // and read another.
  fs::path settings_file() {
    return root_ / "AppData" / "Roaming" / kSettingsFolder / kSettingsFileName;
  }

  // Replaces any earlier content. The stream is a temporary that closes at the end of its
  // statement, so the text is in the file before the caller goes on to read_in().
  void write_settings(const std::string& text) {
    fs::create_directories(settings_file().parent_path());
    std::ofstream(settings_file(), std::ios::binary) << text;
  }

  // Gives "" for an emptied file and also for one that cannot be opened.
  std::string settings_text() {
    std::ifstream in(settings_file(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path root_;
  bool app_data_set_ = true;
};

// GoogleTest builds a new fixture for each test, so no folder, clock reading or sleep callback
// carries over from one test to the next.
class SettingsFileTest : public ::testing::Test {
 protected:
  RunSettings read_in() { return read_in_settings(env_, clock_); }

  TempAppData env_;
  simhost::VirtualClock clock_;
};

TEST_F(SettingsFileTest, ReadsTheFourSettingsAndEmptiesTheFile) {
  struct Case {
    const char* content;
    RunSettings expected;
  };
  // Expected values are in the order pause, pause_time, prog, mode. JSON numbers lose their
  // fraction (7.9 gives 7), text may have blanks and a plus sign (" +4 " gives 4), true counts as
  // 1, and a mode that is a number turns into text.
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
  // A file that already holds settings is taken at once, without a single wait.
  EXPECT_TRUE(clock_.sleeps().empty());
}

TEST_F(SettingsFileTest, ValuesThatMeanNoPauseLeaveMinsUnread) {
  // Each entry brings its own trailing comma, so the empty one leaves a valid document that has no
  // "pause" key at all.
  for (const char* pause :
       {R"("pause": 0,)", R"("pause": 0.0,)", R"("pause": false,)", R"("pause": " ",)",
        R"("pause": "",)", R"("pause": null,)", "", R"("pause": "0",)", R"("pause": "00",)"}) {
    SCOPED_TRACE(pause);
    // "never read" does not convert to a number, so read_in() would throw if it touched "mins"
    // while pause is 0.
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
  // A missing key or a list is the wrong kind, while text that does not parse is a refused value.
  // "2.5" as text is refused although the number 5.7 is cut to 5, and an empty "mins" is refused
  // here because pause is 2.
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
    try {
      read_in();
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(kSettingsFileName), std::string::npos) << message;
      EXPECT_NE(message.find(c.key), std::string::npos) << message;
      // TypeMismatch is caught above as an invalid_argument, so the cast is what tells the two
      // kinds of error apart.
      EXPECT_EQ(dynamic_cast<const TypeMismatch*>(&error) != nullptr, c.wrong_kind) << message;
    }
  }
}

// Parsing comes before emptying: when it fails, the text is still there to look at.
TEST_F(SettingsFileTest, TextThatIsNotJsonFailsAndKeepsTheFile) {
  env_.write_settings("{\"prog\": ");
  try {
    read_in();
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find(kSettingsFileName), std::string::npos);
  }
  EXPECT_EQ(env_.settings_text(), "{\"prog\": ");
}

// "[1, 2]" parses, so the file is emptied before the check for an object fails. Moving that check
// ahead of the emptying would break this test.
TEST_F(SettingsFileTest, ADocumentThatIsNotAnObjectFailsAfterTheFileIsEmptied) {
  env_.write_settings("[1, 2]");
  EXPECT_THROW(read_in(), TypeMismatch);
  EXPECT_EQ(env_.settings_text(), "");
}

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
  env_.unset_app_data();
  EXPECT_THROW(read_in(), std::runtime_error);
}

TEST_F(SettingsFileTest, AnEmptyFileIsPolledUntilTheHostHasFinishedWritingIt) {
  env_.write_settings("");
  // The host starts writing after two seconds and needs half a second; a
  // read in between would see half a document.
  const std::string full =
      R"({"pause": "1", "mins": "2", "prog": "4", "option_menu_mode": "Agressive"})";
  // The callback plays the host and runs on the read-in's own sleeps. At 2.0 seconds 2.0 * 4 - 7 =
  // 1 writes one third of the text, at 2.25 the factor 2 writes two thirds, and from 2.5 on the
  // text is whole. Throwing on the cut text, as for other malformed JSON, would fail the test.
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
  // A quarter of a second past 2.5, the earliest moment at which the callback writes the whole
  // text.
  EXPECT_GE(clock_.now(), 2.75);
}

// Unlike the list "[1, 2]", a null document is no error: the read-in keeps polling until the
// callback puts an object in its place.
TEST_F(SettingsFileTest, AJsonNullCountsAsNoSettingsYet) {
  env_.write_settings("null");
  clock_.on_sleep([&](double) {
    if (clock_.now() >= 1.0) env_.write_settings(R"({"prog": 2})");
  });
  EXPECT_EQ(read_in().prog, 2);
  EXPECT_GE(clock_.now(), 1.0);
}

// Nothing is converted at this stage: "2" stays text, 3 stays a number, an absent key comes back
// as null, and unknown keys are ignored.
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

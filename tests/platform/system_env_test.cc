// The process's environment and file system: variables as UTF-8, the
// platform's path join and line breaks, and the failures the settings
// read-in relies on.

#include "platform/system_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "simhost/virtual_clock.h"
#include "strategy/host/env.h"
#include "strategy/settings/settings_file.h"

#ifdef _WIN32
#include "platform/windows.h"
#else
#include <stdlib.h>
#endif

namespace orvanta {
namespace {

namespace fs = std::filesystem;

// Checks the platform's Env against the operating system itself. Variables are set by the system's
// own call and files by standard streams, then read back through env_, or written through env_ and
// looked up with std::filesystem. The fixture gives a test an empty folder in dir_, while
// variables belong to the whole process. kWindows picks the separator and the line breaks that are
// expected. The last test joins the pieces, from APPDATA through settings_file_path to
// read_in_settings.
constexpr bool kWindows =
#ifdef _WIN32
    true;
#else
    false;
#endif

// "C:\Users\José Ñúñez\AppData" in UTF-8: a user name outside ASCII.
constexpr std::string_view kNonAsciiValue =
    "C:\\Users\\Jos\xc3\xa9 \xc3\x91\xc3\xba\xc3\xb1"
    "ez\\AppData";

// Goes through char8_t because a path built from plain char is read in the native narrow encoding,
// which on Windows need not be UTF-8; the bytes c3 a9 could then become two characters instead of
// one.
fs::path from_utf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Sets or removes a variable through the platform's own call, not through
// the code under test.
void set_variable(const char* name, const std::string* value) {
#ifdef _WIN32
  const auto wide = [](std::string_view utf8) { return from_utf8(utf8).wstring(); };
  // A null value makes the call delete the variable. Deleting one that is not set reports failure,
  // so the result counts only when there is a value to set.
  ASSERT_TRUE(SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr) ||
              value == nullptr);
#else
  if (value) {
    // The final 1 lets setenv replace an existing value, which a test that sets the same name
    // several times depends on.
    ASSERT_EQ(setenv(name, value->c_str(), 1), 0);
  } else {
    ASSERT_EQ(unsetenv(name), 0);
  }
#endif
}

// The bytes exactly as given, whatever the platform's line break.
void write_bytes(const fs::path& file, std::string_view bytes) {
  // In text mode Windows would write each \n as \r\n, so a CR LF input would reach the disk as
  // \r\r\n.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failure here leaves only this function; the calling test goes on with its next line.
  ASSERT_TRUE(out.good());
}

class SystemEnvTest : public testing::Test {
 protected:
  void SetUp() override {
    // The running test's name keeps the folders apart, so that different tests running at once in
    // separate processes do not delete each other's files.
    dir_ = fs::temp_directory_path() /
           ("orvanta-env-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short may have left the folder behind. A missing folder is no error for
    // remove_all, and a real failure throws and fails the test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code form reports failure without throwing, so a file that cannot be deleted does
    // not fail a test that has passed.
    fs::remove_all(dir_, ignored);
  }

  Env& env_ = system_env();
  fs::path dir_;
};

TEST_F(SystemEnvTest, VariablesAreReadAsSetAndAbsentOnesAreNothing) {
  struct Case {
    const char* name;
    std::string_view value;
  };
  const Case kCases[] = {{"plain", "C:\\Users\\ana\\AppData\\Roaming"},
                         {"empty", ""},
                         {"outside ASCII", kNonAsciiValue}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string value(c.value);
    set_variable("ORVANTA_TEST_VARIABLE", &value);
    EXPECT_EQ(env_.get_variable("ORVANTA_TEST_VARIABLE"), value);
  }
  set_variable("ORVANTA_TEST_VARIABLE", nullptr);
  // An absent variable has to be nullopt and not an empty string. The comparison in the loop also
  // needs an optional that holds a value.
  EXPECT_EQ(env_.get_variable("ORVANTA_TEST_VARIABLE"), std::nullopt);
}

TEST_F(SystemEnvTest, ALongValueIsReadWhole) {
  // Long enough that a reader with a small fixed buffer would cut it short.
  const std::string value(5000, 'x');
  set_variable("ORVANTA_TEST_VARIABLE", &value);
  EXPECT_EQ(env_.get_variable("ORVANTA_TEST_VARIABLE"), value);
  set_variable("ORVANTA_TEST_VARIABLE", nullptr);
}

TEST_F(SystemEnvTest, PathsJoinWithThePlatformSeparator) {
  // Appending adds the preferred separator between the parts and keeps the backslashes already in
  // the value, on either platform.
  const fs::path joined = from_utf8(kNonAsciiValue) / "Drumlane_Roulette" / "form_data.txt";
  const auto text = joined.u8string();
  EXPECT_EQ(std::string(text.begin(), text.end()),
            std::string(kNonAsciiValue) + (kWindows ? "\\Drumlane_Roulette\\form_data.txt"
                                                    : "/Drumlane_Roulette/form_data.txt"));
}

TEST_F(SystemEnvTest, TextIsWrittenWithThePlatformLineBreak) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view on_windows;
  };
  constexpr Case kCases[] = {
      {"LF", "a\nb\n", "a\r\nb\r\n"},
      {"CR LF kept, not doubled", "a\r\nb\nc", "a\r\nb\r\nc"},
      {"leading and empty lines", "\n\nx\n", "\r\n\r\nx\r\n"},
      {"no line break", "{}", "{}"},
      {"empty", "", ""},
  };
  const fs::path file = dir_ / "text.txt";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The same file serves every round, so the short "{}" after "\n\nx\n" also shows that old
    // content is replaced.
    env_.write_text(file, c.text);
    const std::string_view expected = kWindows ? c.on_windows : c.text;
    // Reading must not translate breaks back: on Windows "a\nb\n" goes in as 4 characters and
    // comes back as 6, and file_size has to agree.
    EXPECT_EQ(env_.read_text(file), expected);
    EXPECT_EQ(env_.file_size(file), expected.size());
  }
}

TEST_F(SystemEnvTest, FoldersAndFilesOutsideAsciiAreReached) {
  const fs::path folder = dir_ / from_utf8("Jos\xc3\xa9") / "Drumlane_Roulette";
  env_.create_directories(folder);
  env_.create_directories(folder);  // an existing folder is no error
  env_.write_text(folder / "form_data.txt", "{\"prog\": 3}");
  // The brace, six characters for "prog" with its quotes, the colon, the blank, the digit and the
  // closing brace make 11; without a line break the size is the same on both platforms.
  EXPECT_EQ(env_.file_size(folder / "form_data.txt"), 11u);
  EXPECT_TRUE(fs::is_regular_file(folder / "form_data.txt"));
}

TEST_F(SystemEnvTest, AMissingFileIsNoSuchFile) {
  const fs::path missing = dir_ / "form_data.txt";
  for (const bool read : {false, true}) {
    SCOPED_TRACE(read ? "read_text" : "file_size");
    try {
      if (read) {
        env_.read_text(missing);
      } else {
        env_.file_size(missing);
      }
      ADD_FAILURE() << "no exception";
    } catch (const fs::filesystem_error& error) {
      // Comparing with the portable condition lets the code of either system match. An exception
      // of another type is not caught here and fails the test.
      EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
  }
}

TEST_F(SystemEnvTest, TheSettingsFileIsReadWhateverItsLineBreaks) {
  // The host writes the file on Windows, possibly with CR LF; the read-in
  // empties it afterwards.
  const std::string app_data = dir_.string();
  // Must be set before the next line, since settings_file_path is given nothing but env_ to work
  // from.
  set_variable("APPDATA", &app_data);
  const fs::path file = settings_file_path(env_);
  for (const std::string_view breaks : {"\n", "\r\n"}) {
    SCOPED_TRACE(breaks.size() == 1 ? "LF" : "CR LF");
    env_.create_directories(file.parent_path());
    std::string text = "{";
    for (const char* member : {"\"pause\": \"2\",", "\"mins\": \"5\",", "\"prog\": \"3\",",
                               "\"option_menu_mode\": \"Conservative\""}) {
      text += std::string(breaks) + "  " + member;
    }
    text += std::string(breaks) + "}" + std::string(breaks);
    // Written anew in each round, because the read-in of the round before has emptied the file.
    write_bytes(file, text);
    simhost::VirtualClock clock;
    // The quoted "2", "5" and "3" of the text have to arrive as numbers.
    EXPECT_EQ(read_in_settings(env_, clock), (RunSettings{2, 5, 3, "Conservative"}));
    EXPECT_EQ(env_.file_size(file), 0u);
  }
}

}  // namespace
}  // namespace orvanta

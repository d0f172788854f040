// The program's command line: a plain run, the check, the help, the version
// and usage errors, on a folder that the host's unpack directory names.

#include "registration/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "registration/host_folder.h"
#include "registration/run_lock.h"
#include "tests/registration/scratch.h"

namespace orvanta::registration {
namespace {

namespace fs = std::filesystem;

// Every file of the folder and its bytes.
std::map<fs::path, std::string> folder_content(const fs::path& dir) {
  std::map<fs::path, std::string> content;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Keyed by the bare name, so two snapshots differ when a file was added, removed or changed.
    content[entry.path().filename()] = read_bytes(entry.path());
  }
  return content;
}

// Gives a test its own folder with copies of the two sample files, named by the environment
// variable as the host would name it. The program then runs in this process through call().
class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    // getenv gives null for an unset variable, which must not go into a std::string. The text is
    // copied before the next line, because changing the variable can make the returned pointer
    // invalid.
    if (const char* value = std::getenv(kUnpackDirVariable)) saved_ = value;
    set_unpack_dir(dir_.path().string());
    for (const char* file : {"index.html", "scripts.js"}) {
      // Works on copies, because a plain run rewrites the files and the sample has to stay as it
      // is for other tests.
      write_bytes(dir_ / file, read_bytes(kSample / file));
    }
  }
  void TearDown() override { set_unpack_dir(saved_); }

  static void set_unpack_dir(const std::string& value) {
#ifdef _WIN32
    // Updates the C runtime's environment, which std::getenv reads.
    _putenv_s(kUnpackDirVariable, value.c_str());
#else
    setenv(kUnpackDirVariable, value.c_str(), 1);
#endif
  }

  int call(std::vector<std::string_view> arguments) {
    // Both streams are emptied first, so that a test can call several times and see only the
    // latest output.
    out_.str("");
    err_.str("");
    return tool_main(arguments, out_, err_);
  }

  ScratchDir dir_;
  std::string saved_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(CommandLine, WithoutArgumentsRegistersTheHostsFiles) {
  EXPECT_EQ(call({}), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(read_bytes(dir_ / "index.html"), read_bytes(kRegistered / "index.html"));
  EXPECT_EQ(read_bytes(dir_ / "scripts.js"), read_bytes(kRegistered / "scripts.js"));
}

TEST_F(CommandLine, ARunWhoseStepFailsEndsWithStatusOne) {
  // The described messages, and the status that tells an install script.
  write_bytes(dir_ / "scripts.js", "nothing to anchor\n");
  EXPECT_EQ(call({}), 1);
  EXPECT_EQ(out_.str(),
            "Target line 'toggleTilloryOptions();' not found in file. Code not added.\n"
            "Target line 'ebrisaInput.value = \"\";' not found in file. Code not added.\n");
  EXPECT_EQ(read_bytes(dir_ / "index.html"), read_bytes(kRegistered / "index.html"));
  EXPECT_EQ(call({}), 1) << "the script still lacks its steps";
  write_bytes(dir_ / "scripts.js", read_bytes(kSample / "scripts.js"));
  EXPECT_EQ(call({}), 0);
  EXPECT_EQ(call({}), 0) << "nothing left to do";
  EXPECT_EQ(out_.str(), "");
}

TEST_F(CommandLine, WithNoHostFilesBesideItTheToolCreatesNothingAndFails) {
  // The variable empty or unset: the folder of the program, here the test's,
  // which holds no host files.
  const fs::path own = executable_directory();
  ASSERT_FALSE(fs::exists(own / "index.html"));
  ASSERT_FALSE(fs::exists(own / kLockFileName)) << "left by an earlier run";
  set_unpack_dir("");
  EXPECT_EQ(call({}), 1);
  EXPECT_NE(out_.str().find("An error occurred: cannot open '" + path_text(own / "index.html")),
            std::string::npos)
      << out_.str();
  EXPECT_FALSE(fs::exists(own / kLockFileName));
  // An empty folder named by the host is the same.
  fs::remove(dir_ / "index.html");
  fs::remove(dir_ / "scripts.js");
  set_unpack_dir(dir_.path().string());
  EXPECT_EQ(call({}), 1);
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(CommandLine, OptionsAndUsageErrorsChangeNothing) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    int status;
    std::vector<std::string> printed;  // each found on stdout, or on stderr for a usage error
  };
  const std::string folder = "'" + path_text(dir_.path()) + "'";
  const std::string version = std::string("Add_strategy_Orvanta ") + ORVANTA_PROJECT_VERSION + "\n";
  const Case cases[] = {
      {"--help",
       {"--help"},
       0,
       {"Usage: Add_strategy_Orvanta", kUnpackDirVariable, folder, "--check", "--version"}},
      {"-h", {"-h"}, 0, {"Usage: Add_strategy_Orvanta", kUnpackDirVariable, folder}},
      {"--version", {"--version"}, 0, {version}},
      {"-V", {"-V"}, 0, {version}},
      {"--check", {"--check"}, 0, {folder, "a run inserts 1 line after line 26:"}},
      {"unknown option",
       {"--force"},
       kUsageError,
       {"Add_strategy_Orvanta: error: unknown argument '--force'", "--help"}},
      {"a mistyped option",
       {"--chek"},
       kUsageError,
       {"Add_strategy_Orvanta: error: unknown argument '--chek'; did you mean '--check'?"}},
      {"a bare word", {"check"}, kUsageError, {"unknown argument 'check'"}},
      {"an empty argument", {""}, kUsageError, {"unknown argument ''"}},
      {"two options", {"--check", "--help"}, kUsageError, {"'--help'"}},
      {"an option given a value",
       {"--check=yes"},
       kUsageError,
       {"Add_strategy_Orvanta: error: --check takes no value, not 'yes'; see "
        "'Add_strategy_Orvanta --help'"}},
      {"an option given an empty value",
       {"--help="},
       kUsageError,
       {"Add_strategy_Orvanta: error: --help takes no value, not an empty one"}},
      {"a short option given a value", {"-V=1"}, kUsageError, {"-V takes no value, not '1'"}},
      {"an unknown option given a value",
       {"--force=1"},
       kUsageError,
       {"unknown argument '--force=1'"}},
  };
  const auto before = folder_content(dir_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(c.arguments), c.status);
    const std::string printed = c.status == 0 ? out_.str() : err_.str();
    EXPECT_EQ(c.status == 0 ? err_.str() : out_.str(), "");
    for (const auto& text : c.printed) EXPECT_NE(printed.find(text), std::string::npos) << printed;
    if (c.status == kUsageError) {
      EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line";
      // Ends as orvanta's usage errors end, with where the help is.
      EXPECT_TRUE(printed.ends_with("; see 'Add_strategy_Orvanta --help'\n") ||
                  printed.ends_with("? See 'Add_strategy_Orvanta --help'\n"))
          << printed;
    }
    EXPECT_EQ(folder_content(dir_.path()), before);
  }
  EXPECT_EQ(call({"--version"}), 0);
  EXPECT_EQ(out_.str(), version);
}

}  // namespace
}  // namespace orvanta::registration

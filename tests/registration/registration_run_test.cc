// The registration run on our sample host page and on small pages that break
// its expectations; where it finds the host's files.

#include "registration/registration_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "registration/check_run.h"
#include "registration/fragments.h"
#include "registration/host_folder.h"
#include "registration/run_lock.h"
#include "registration/text_lines.h"
#include "tests/registration/scratch.h"

namespace orvanta::registration {
namespace {

namespace fs = std::filesystem;

std::string with_crlf(std::string_view lf_text) { return with_line_breaks(lf_text, "\r\n"); }

// A host folder whose name the ANSI code page of Windows cannot show.
const fs::path kFolderOutsideAscii = u8"José Ω";

// A u8 literal is made of char8_t, which does not convert to std::string, so the bytes are copied
// one by one, unchanged.
std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// Each test writes the host files it needs into a scratch folder of its own. A file that it does
// not write is missing for the run, which several tests rely on.
class RegistrationRun : public testing::Test {
 protected:
  // Runs once and gives what the run printed.
  std::string run() {
    std::ostringstream out;
    registration_run(dir_.path(), out);
    return out.str();
  }
  fs::path html() const { return dir_ / "index.html"; }
  fs::path js() const { return dir_ / "scripts.js"; }

  ScratchDir dir_;
};

TEST_F(RegistrationRun, RegistersTheSamplePageOnceAndOnlyOnce) {
  struct Case {
    const char* name;
    bool crlf;
  };
  for (const Case c : {Case{"LF files", false}, Case{"CR LF files", true}}) {
    SCOPED_TRACE(c.name);
    for (const char* file : {"index.html", "scripts.js"}) {
      const std::string text = read_bytes(kSample / file);
      write_bytes(dir_ / file, c.crlf ? with_crlf(text) : text);
    }
    // Each file keeps its line breaks, and the inserted lines take them.
    const auto registered = [&](const char* file) {
      const std::string text = read_bytes(kRegistered / file);
      return c.crlf ? with_crlf(text) : text;
    };
    EXPECT_EQ(run(), "");
    EXPECT_EQ(read_bytes(html()), registered("index.html"));
    EXPECT_EQ(read_bytes(js()), registered("scripts.js"));

    EXPECT_EQ(run(), "") << "second run";
    EXPECT_EQ(read_bytes(html()), registered("index.html"));
    EXPECT_EQ(read_bytes(js()), registered("scripts.js"));
  }
}

TEST_F(RegistrationRun, DoesOnlyTheStepsThatAreMissing) {
  // The page went through an earlier run, the script (with CR LF) did not.
  write_bytes(html(), read_bytes(kRegistered / "index.html"));
  write_bytes(js(), with_crlf(read_bytes(kSample / "scripts.js")));
  // A rewrite replaces the file, and the second name would then keep the old one.
  fs::create_hard_link(html(), dir_ / "page_before_the_run");

  EXPECT_EQ(run(), "");

  EXPECT_TRUE(fs::equivalent(html(), dir_ / "page_before_the_run")) << "the page is rewritten";
  EXPECT_EQ(read_bytes(js()), with_crlf(read_bytes(kRegistered / "scripts.js")));
}

TEST_F(RegistrationRun, RecognisesFilesRegisteredWithoutIndentation) {
  // An earlier version of the tool wrote the fragments as they are, not
  // fitted under the lines they follow: such files are registered already.
  const fs::path earlier = ORVANTA_REGISTERED_BEFORE_INDENTATION_DIR;
  for (const char* file : {"index.html", "scripts.js"}) {
    write_bytes(dir_ / file, read_bytes(earlier / file));
  }

  EXPECT_EQ(run(), "");

  // The comparison is with the raw bytes, without platform_text, because files that need no step
  // must be left exactly as they are, line breaks included.
  EXPECT_EQ(read_bytes(html()), read_bytes(earlier / "index.html"));
  EXPECT_EQ(read_bytes(js()), read_bytes(earlier / "scripts.js"));
}

TEST_F(RegistrationRun, FragmentsStandWhereTheHostsOwnLinesStand) {
  write_bytes(html(), "<select>\n\t\t<option value=\"Quillmere\">Quillmere</option> \n</select>\n");
  write_bytes(js(), "init(function () {\n\ttoggleTilloryOptions();\n});\n");

  run();

  EXPECT_EQ(read_bytes(html()),
            "<select>\n\t\t<option value=\"Quillmere\">Quillmere</option> \n"
            "\t\t<option value=\"Orvanta\">Orvanta</option>\n</select>\n");
  EXPECT_EQ(read_bytes(js()),
            "init(function () {\n\ttoggleTilloryOptions();\n"
            "\ttoggleOrvantaOptions();\n});\n");
}

TEST_F(RegistrationRun, AnchorTwiceGetsOneEntryAfterTheFirst) {
  const std::string quillmere = "<option value=\"Quillmere\">Quillmere</option> \n";
  write_bytes(html(), "<select>\n" + quillmere + quillmere + "</select>\n");
  write_bytes(js(), "");

  const std::string out = run();

  EXPECT_EQ(read_bytes(html()),
            "<select>\n<option value=\"Quillmere\">Quillmere</option> \n"
            "<option value=\"Orvanta\">Orvanta</option>\n" +
                quillmere + "</select>\n");
  EXPECT_NE(out.find("not found"), std::string::npos) << "the other anchors are missing";
}

TEST_F(RegistrationRun, PageWithoutTheInputGetsTheEntryAndOneMessage) {
  write_bytes(html(), "<option value=\"Quillmere\">Quillmere</option> \n</select>\n");
  write_bytes(js(), read_bytes(kSample / "scripts.js"));

  EXPECT_EQ(run(),
            "Target line '                                        <input type=\"number\" "
            "id=\"ebrisa_center_input\" name=\"ebrisa_center\" placeholder=\"Your lucky number\" "
            "min=\"1\" max=\"36\">' not found in file. Code not added.\n");
  EXPECT_EQ(read_bytes(html()),
            "<option value=\"Quillmere\">Quillmere</option> \n"
            "<option value=\"Orvanta\">Orvanta</option>\n</select>\n");
  EXPECT_EQ(read_bytes(js()), read_bytes(kRegistered / "scripts.js"));
}

// The page differs from the anchor by nothing but the blank at the end of the line, which is
// enough for no match.
TEST_F(RegistrationRun, EntryAnchorNeedsItsTrailingBlank) {
  const std::string page = "<option value=\"Quillmere\">Quillmere</option>\n";
  write_bytes(html(), page);
  write_bytes(js(), read_bytes(kSample / "scripts.js"));

  const std::string out = run();

  // Only the first line is compared, because the page lacks the other anchor as well and that
  // gives a message of its own. Without any line break in the output, npos + 1 wraps to 0, the
  // text is empty and the comparison fails as it should.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "Target line '<option value=\"Quillmere\">Quillmere</option> ' not found in file. "
            "Code not added.\n");
  // No platform_text here: a page that gets nothing inserted keeps its bytes.
  EXPECT_EQ(read_bytes(html()), page);
}

TEST_F(RegistrationRun, MissingScriptIsReportedTwiceAndThePageIsStillRegistered) {
  write_bytes(html(), read_bytes(kSample / "index.html"));

  const std::string out = run();

  const auto first = out.find("An error occurred: ");
  ASSERT_EQ(first, 0u) << out;
  const auto second = out.find("An error occurred: ", first + 1);
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_EQ(out.find('\n'), second - 1) << out;
  EXPECT_EQ(out.find('\n', second), out.size() - 1) << out;
  EXPECT_EQ(read_bytes(html()), read_bytes(kRegistered / "index.html"));
  EXPECT_FALSE(fs::exists(js()));
}

TEST_F(RegistrationRun, ScriptEndingTooSoonAfterTheClearingKeepsTheCall) {
  write_bytes(html(), read_bytes(kSample / "index.html"));
  write_bytes(js(), "init();\ntoggleTilloryOptions();\nebrisaInput.value = \"\";\n}\n});\n");

  const std::string out = run();

  EXPECT_EQ(out.rfind("An error occurred: line index out of range", 0), 0u) << out;
  EXPECT_EQ(read_bytes(js()),
            "init();\ntoggleTilloryOptions();\n"
            "toggleOrvantaOptions();\n"
            "ebrisaInput.value = \"\";\n}\n});\n");
}

TEST_F(RegistrationRun, RegistersAFolderNamedOutsideAscii) {
  const fs::path base = dir_.path() / kFolderOutsideAscii;
  fs::create_directory(base);
  for (const char* file : {"index.html", "scripts.js"}) {
    write_bytes(base / file, read_bytes(kSample / file));
  }

  std::ostringstream out;
  registration_run(base, out);

  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(read_bytes(base / "index.html"), read_bytes(kRegistered / "index.html"));
  EXPECT_EQ(read_bytes(base / "scripts.js"), read_bytes(kRegistered / "scripts.js"));
}

TEST_F(RegistrationRun, NamesAFolderOutsideAsciiInUtf8) {
  const fs::path base = dir_.path() / kFolderOutsideAscii;
  fs::create_directory(base);
  write_bytes(base / "index.html", read_bytes(kSample / "index.html"));

  std::ostringstream out;
  registration_run(base, out);

  EXPECT_EQ(out.str().rfind("An error occurred: ", 0), 0u) << out.str();
  EXPECT_NE(out.str().find(utf8(u8"José Ω")), std::string::npos) << out.str();
  EXPECT_EQ(read_bytes(base / "index.html"), read_bytes(kRegistered / "index.html"));
}

TEST_F(RegistrationRun, EachFileKeepsItsOwnLineBreaksAndALoneCrStays) {
  // The page has CR LF and a lone CR inside a line, the script LF.
  const auto with_lone_cr = [](std::string text) {
    const std::string title = "<title>Roulette strategies</title>";
    const auto at = text.find(title);
    EXPECT_NE(at, std::string::npos);
    return text.replace(at, title.size(), "<title>Roulette\rstrategies</title>");
  };
  write_bytes(html(), with_crlf(with_lone_cr(read_bytes(kSample / "index.html"))));
  write_bytes(js(), read_bytes(kSample / "scripts.js"));

  EXPECT_EQ(run(), "");

  EXPECT_EQ(read_bytes(html()), with_crlf(with_lone_cr(read_bytes(kRegistered / "index.html"))));
  EXPECT_EQ(read_bytes(js()), read_bytes(kRegistered / "scripts.js"));
}

TEST_F(RegistrationRun, TellsWhetherItDidItsWork) {
  struct Case {
    const char* name;
    const char* page;    // nullptr: the sample's; "-": none
    const char* script;  // the same
    bool did_its_work;
  };
  const Case kCases[] = {
      {"the sample", nullptr, nullptr, true},
      {"no host file", "-", "-", false},
      {"no script", nullptr, "-", false},
      {"no page", "-", nullptr, false},
      {"an anchor missing", "<option value=\"Quillmere\">Quillmere</option> \n", nullptr, false},
      {"too few lines after the clearing", nullptr,
       "toggleTilloryOptions();\nebrisaInput.value = \"\";\n}\n", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path());
    fs::create_directory(dir_.path());
    for (const auto& [file, text] : {std::pair{html(), c.page}, std::pair{js(), c.script}}) {
      if (text == nullptr) {
        write_bytes(file, read_bytes(kSample / file.filename()));
      } else if (std::string_view(text) != "-") {
        write_bytes(file, text);
      }
    }
    std::ostringstream out;
    EXPECT_EQ(registration_run(dir_.path(), out), c.did_its_work) << out.str();
    EXPECT_EQ(out.str().empty(), c.did_its_work) << out.str();
    // Nothing left to do is its work done.
    std::ostringstream again;
    if (c.did_its_work) {
      EXPECT_TRUE(registration_run(dir_.path(), again)) << again.str();
    }
  }
}

TEST_F(RegistrationRun, CreatesNoFileWhereNoHostFileStands) {
  const std::string missing = "' for reading: No such file or directory\n";
  for (const fs::path& base : {dir_.path(), dir_.path() / "no folder"}) {
    SCOPED_TRACE(path_text(base));
    std::ostringstream out;
    EXPECT_FALSE(registration_run(base, out));
    const std::string page =
        "An error occurred: cannot open '" + path_text(base / "index.html") + missing;
    const std::string script =
        "An error occurred: cannot open '" + path_text(base / "scripts.js") + missing;
    EXPECT_EQ(out.str(), page + page + script + script);
    EXPECT_TRUE(fs::is_empty(dir_.path()));
  }
  // A link under a host file's name is a host file: the lock is made.
  write_bytes(dir_ / "elsewhere.html", read_bytes(kSample / "index.html"));
  std::error_code error;
  fs::create_symlink("elsewhere.html", html(), error);
  if (error) GTEST_SKIP() << "no symbolic link here: " << error.message();
  std::ostringstream out;
  registration_run(dir_.path(), out);
  EXPECT_TRUE(fs::exists(dir_ / kLockFileName)) << out.str();
}

// What the check tells, applied to the files as they were: each step's
// inserted lines put after the line that it names. Fails the test on a line
// it cannot read.
std::map<std::string, std::vector<std::string>> apply_check(const std::string& told,
                                                            const fs::path& base) {
  // For each file, by the path as the check prints it, the inserted lines with the number of the
  // line that they follow.
  std::map<std::string, std::vector<std::pair<std::size_t, std::string>>> inserted;
  std::string file;
  std::size_t after = 0;
  std::istringstream lines(told);
  std::getline(lines, file);  // the heading
  for (std::string line; std::getline(lines, line);) {
    if (line.front() == '\'') {
      // A file's heading is its path in quotes and a colon. Three characters go: from "'a/b':",
      // which has six, the three of "a/b" remain.
      file = line.substr(1, line.size() - 3);
    } else if (line.rfind("    +", 0) == 0) {
      // Four blanks, a plus and one blank come before the text, so it starts at index 6 and keeps
      // its own indentation. A bare plus stands for an empty line.
      inserted[file].emplace_back(after, line.size() > 5 ? line.substr(6) + "\n" : "\n");
    } else if (const auto at = line.find(": a run inserts "); at != std::string::npos) {
      const auto number = line.rfind(' ');
      after = line.find(" at the start of the file:") != std::string::npos
                  ? 0
                  : std::stoul(line.substr(number + 1));
    } else {
      // An error or a missing anchor ends up here and fails the test, so this function suits only
      // files on which each step succeeds or is done.
      EXPECT_NE(line.find(": done already"), std::string::npos) << line;
    }
  }
  std::map<std::string, std::vector<std::string>> applied;
  for (const char* name : {"index.html", "scripts.js"}) {
    const std::string path = path_text(base / name);
    // The files are read here, so this must be called before the run changes them.
    const std::vector<std::string> old = read_lines(base / name);
    std::vector<std::string>& now = applied[name];
    const auto& mine = inserted[path];
    // The numbers refer to the old lines, so one insertion does not shift the next. With k = 0
    // text goes before the first line, and with k = old.size() after the last.
    for (std::size_t k = 0; k <= old.size(); ++k) {
      if (k > 0) now.push_back(old[k - 1]);
      for (const auto& [where, text] : mine) {
        if (where == k) now.push_back(text);
      }
    }
  }
  return applied;
}

TEST_F(RegistrationRun, CheckTellsWhatARunWritesAndChangesNothing) {
  struct Case {
    const char* name;
    fs::path page;
    fs::path script;
    std::size_t done;  // steps done already
  };
  const Case cases[] = {
      {"a new sample", kSample / "index.html", kSample / "scripts.js", 0},
      {"the page registered already", kRegistered / "index.html", kSample / "scripts.js", 2},
      {"both registered already", kRegistered / "index.html", kRegistered / "scripts.js", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The run of the case before left its lock file. Were it still there, the count of entries
    // could not show that the check creates none.
    fs::remove(dir_ / kLockFileName);
    write_bytes(html(), read_bytes(c.page));
    write_bytes(js(), read_bytes(c.script));
    const std::string page = read_bytes(html());
    const std::string script = read_bytes(js());
    const auto entries = [&] {
      return std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator());
    };
    const auto entries_before = entries();

    std::ostringstream told;
    check_run(dir_.path(), told);

    EXPECT_EQ(read_bytes(html()), page);
    EXPECT_EQ(read_bytes(js()), script);
    EXPECT_EQ(entries(), entries_before) << "no lock file, no new file";
    std::size_t done = 0;
    for (auto at = told.str().find("done already"); at != std::string::npos;
         at = told.str().find("done already", at + 1)) {
      ++done;
    }
    EXPECT_EQ(done, c.done) << told.str();

    // The order matters: the check's account is applied to the old files first, then the real run
    // changes them, and both must agree line by line.
    const auto applied = apply_check(told.str(), dir_.path());
    EXPECT_EQ(run(), "");
    EXPECT_EQ(applied.at("index.html"), read_lines(html())) << told.str();
    EXPECT_EQ(applied.at("scripts.js"), read_lines(js())) << told.str();
  }
}

TEST_F(RegistrationRun, CheckTellsWhatARunWouldPrintAndRemove) {
  write_bytes(html(), "<select>\n  <option value=\"Quillmere\">Quillmere</option> \n</select>\n");
  const std::string leftover = new_file_name("index.html", 0xdeadbeef);
  write_bytes(dir_ / leftover, "half");

  std::ostringstream told;
  check_run(dir_.path(), told);

  const std::string base = path_text(dir_.path());
  // The expected text ends where the system's wording of the read error begins. The other step on
  // the script comes after that wording and is searched for separately.
  const std::string expected_start =
      "What a registration run in '" + base + "' would do (nothing is changed):\n" +
      "a run removes '" + path_text(dir_ / leftover) + "', left by a run that was stopped\n'" +
      path_text(html()) +
      "':\n"
      "  the entry \"Orvanta\" of the strategy list: a run inserts 1 line after line 2:\n"
      "    +   <option value=\"Orvanta\">Orvanta</option>\n"
      "  the hidden block \"prog_container\" with its input \"prog\": Target line '" +
      kEbrisaCenterInput + "' not found in file. Code not added.\n'" + path_text(js()) +
      "':\n"
      "  the call of toggleOrvantaOptions: An error occurred: ";
  EXPECT_EQ(told.str().substr(0, expected_start.size()), expected_start);
  EXPECT_NE(told.str().find("  the function toggleOrvantaOptions: An error occurred: "),
            std::string::npos)
      << told.str();
  // The check only announces the removal: the leftover is still there with its bytes.
  EXPECT_EQ(read_bytes(dir_ / leftover), "half");
  EXPECT_FALSE(fs::exists(js()));
}

// These tests change an environment variable of the whole process, so its value is saved before
// each test and put back after it.
class BasePath : public testing::Test {
 protected:
  // A string literal picks this overload, an fs::path the one below.
  static void set(const char* value) {
#ifdef _WIN32
    _putenv_s(kUnpackDirVariable, value);
#else
    setenv(kUnpackDirVariable, value, 1);
#endif
  }
  // As the host sets it: in the platform's own form, wide on Windows.
  static void set(const fs::path& value) {
#ifdef _WIN32
    const std::string_view variable = kUnpackDirVariable;
    // The variable's name is widened character by character, which is right for an ASCII name. The
    // value is passed wide as it is, so no code page can lose its letters.
    _wputenv_s(std::wstring(variable.begin(), variable.end()).c_str(), value.c_str());
#else
    setenv(kUnpackDirVariable, value.c_str(), 1);
#endif
  }
  void SetUp() override {
    // The text is copied, because the pointer from getenv may no longer hold once the variable is
    // set again.
    if (const char* value = std::getenv(kUnpackDirVariable)) saved_ = value;
  }
  void TearDown() override { set(saved_.c_str()); }

  std::string saved_;
};

TEST_F(BasePath, IsTheUnpackDirectoryWhenTheHostGivesOne) {
  set("/somewhere/unpacked");
  // No such folder is made for the test: the value must come back as given, not looked up on the
  // disk.
  EXPECT_EQ(base_path(), fs::path("/somewhere/unpacked"));
}

TEST_F(BasePath, KeepsAnUnpackDirectoryNamedOutsideAscii) {
  const fs::path unpacked = fs::path("/somewhere") / kFolderOutsideAscii;
  set(unpacked);
  EXPECT_EQ(base_path(), unpacked);
}

TEST_F(BasePath, IsTheProgramsOwnDirectoryOtherwise) {
  set("");
  // The same directory may be spelled in different ways, so the comparison is by identity. That
  // would also accept a relative path, hence the separate check that it is absolute.
  EXPECT_TRUE(fs::equivalent(base_path(), ORVANTA_TEST_PROGRAM_DIR)) << base_path();
  EXPECT_TRUE(base_path().is_absolute());
}

}  // namespace
}  // namespace orvanta::registration

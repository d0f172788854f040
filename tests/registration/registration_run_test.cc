// The registration run on our sample host page and on small pages that break
// its expectations; where it finds the host's files.

#include "registration/registration_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "registration/text_lines.h"
#include "tests/registration/scratch.h"

namespace orvanta::registration {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = ORVANTA_SAMPLE_HOST_DIR;
const fs::path kRegistered = ORVANTA_REGISTERED_SAMPLE_DIR;

std::string with_crlf(std::string_view lf_text) { return with_line_breaks(lf_text, "\r\n"); }

// A host folder whose name the ANSI code page of Windows cannot show.
const fs::path kFolderOutsideAscii = u8"José Ω";

std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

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
    EXPECT_EQ(run(), "");
    EXPECT_EQ(read_bytes(html()), platform_text(read_bytes(kRegistered / "index.html")));
    EXPECT_EQ(read_bytes(js()), platform_text(read_bytes(kRegistered / "scripts.js")));

    EXPECT_EQ(run(), "") << "second run";
    EXPECT_EQ(read_bytes(html()), platform_text(read_bytes(kRegistered / "index.html")));
    EXPECT_EQ(read_bytes(js()), platform_text(read_bytes(kRegistered / "scripts.js")));
  }
}

TEST_F(RegistrationRun, DoesOnlyTheStepsThatAreMissing) {
  // The page went through an earlier run, the script did not.
  write_bytes(html(), read_bytes(kRegistered / "index.html"));
  write_bytes(js(), with_crlf(read_bytes(kSample / "scripts.js")));
  // A rewrite replaces the file, and the second name would then keep the old one.
  fs::create_hard_link(html(), dir_ / "page_before_the_run");

  EXPECT_EQ(run(), "");

  EXPECT_TRUE(fs::equivalent(html(), dir_ / "page_before_the_run")) << "the page is rewritten";
  EXPECT_EQ(read_bytes(js()), platform_text(read_bytes(kRegistered / "scripts.js")));
}

TEST_F(RegistrationRun, RecognisesFilesRegisteredWithoutIndentation) {
  // An earlier version of the tool wrote the fragments as they are, not
  // fitted under the lines they follow: such files are registered already.
  const fs::path earlier = ORVANTA_REGISTERED_BEFORE_INDENTATION_DIR;
  for (const char* file : {"index.html", "scripts.js"}) {
    write_bytes(dir_ / file, read_bytes(earlier / file));
  }

  EXPECT_EQ(run(), "");

  EXPECT_EQ(read_bytes(html()), read_bytes(earlier / "index.html"));
  EXPECT_EQ(read_bytes(js()), read_bytes(earlier / "scripts.js"));
}

TEST_F(RegistrationRun, FragmentsStandWhereTheHostsOwnLinesStand) {
  write_bytes(html(), "<select>\n\t\t<option value=\"Quillmere\">Quillmere</option> \n</select>\n");
  write_bytes(js(), "init(function () {\n\ttoggleTilloryOptions();\n});\n");

  run();

  EXPECT_EQ(read_bytes(html()),
            platform_text("<select>\n\t\t<option value=\"Quillmere\">Quillmere</option> \n"
                          "\t\t<option value=\"Orvanta\">Orvanta</option>\n</select>\n"));
  EXPECT_EQ(read_bytes(js()), platform_text("init(function () {\n\ttoggleTilloryOptions();\n"
                                            "\ttoggleOrvantaOptions();\n});\n"));
}

TEST_F(RegistrationRun, AnchorTwiceGetsOneEntryAfterTheFirst) {
  const std::string quillmere = "<option value=\"Quillmere\">Quillmere</option> \n";
  write_bytes(html(), "<select>\n" + quillmere + quillmere + "</select>\n");
  write_bytes(js(), "");

  const std::string out = run();

  EXPECT_EQ(read_bytes(html()),
            platform_text("<select>\n<option value=\"Quillmere\">Quillmere</option> \n"
                          "<option value=\"Orvanta\">Orvanta</option>\n" +
                          quillmere + "</select>\n"));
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
            platform_text("<option value=\"Quillmere\">Quillmere</option> \n"
                          "<option value=\"Orvanta\">Orvanta</option>\n</select>\n"));
  EXPECT_EQ(read_bytes(js()), platform_text(read_bytes(kRegistered / "scripts.js")));
}

TEST_F(RegistrationRun, EntryAnchorNeedsItsTrailingBlank) {
  const std::string page = "<option value=\"Quillmere\">Quillmere</option>\n";
  write_bytes(html(), page);
  write_bytes(js(), read_bytes(kSample / "scripts.js"));

  const std::string out = run();

  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "Target line '<option value=\"Quillmere\">Quillmere</option> ' not found in file. "
            "Code not added.\n");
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
  EXPECT_EQ(read_bytes(html()), platform_text(read_bytes(kRegistered / "index.html")));
  EXPECT_FALSE(fs::exists(js()));
}

TEST_F(RegistrationRun, ScriptEndingTooSoonAfterTheClearingKeepsTheCall) {
  write_bytes(html(), read_bytes(kSample / "index.html"));
  write_bytes(js(), "init();\ntoggleTilloryOptions();\nebrisaInput.value = \"\";\n}\n});\n");

  const std::string out = run();

  EXPECT_EQ(out.rfind("An error occurred: line index out of range", 0), 0u) << out;
  EXPECT_EQ(read_bytes(js()), platform_text("init();\ntoggleTilloryOptions();\n"
                                            "toggleOrvantaOptions();\n"
                                            "ebrisaInput.value = \"\";\n}\n});\n"));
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
  EXPECT_EQ(read_bytes(base / "index.html"), platform_text(read_bytes(kRegistered / "index.html")));
  EXPECT_EQ(read_bytes(base / "scripts.js"), platform_text(read_bytes(kRegistered / "scripts.js")));
}

TEST_F(RegistrationRun, NamesAFolderOutsideAsciiInUtf8) {
  const fs::path base = dir_.path() / kFolderOutsideAscii;
  fs::create_directory(base);
  write_bytes(base / "index.html", read_bytes(kSample / "index.html"));

  std::ostringstream out;
  registration_run(base, out);

  EXPECT_EQ(out.str().rfind("An error occurred: ", 0), 0u) << out.str();
  EXPECT_NE(out.str().find(utf8(u8"José Ω")), std::string::npos) << out.str();
  EXPECT_EQ(read_bytes(base / "index.html"), platform_text(read_bytes(kRegistered / "index.html")));
}

class BasePath : public testing::Test {
 protected:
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
    _wputenv_s(std::wstring(variable.begin(), variable.end()).c_str(), value.c_str());
#else
    setenv(kUnpackDirVariable, value.c_str(), 1);
#endif
  }
  void SetUp() override {
    if (const char* value = std::getenv(kUnpackDirVariable)) saved_ = value;
  }
  void TearDown() override { set(saved_.c_str()); }

  std::string saved_;
};

TEST_F(BasePath, IsTheUnpackDirectoryWhenTheHostGivesOne) {
  set("/somewhere/unpacked");
  EXPECT_EQ(base_path(), fs::path("/somewhere/unpacked"));
}

TEST_F(BasePath, KeepsAnUnpackDirectoryNamedOutsideAscii) {
  const fs::path unpacked = fs::path("/somewhere") / kFolderOutsideAscii;
  set(unpacked);
  EXPECT_EQ(base_path(), unpacked);
}

TEST_F(BasePath, IsTheProgramsOwnDirectoryOtherwise) {
  set("");
  EXPECT_TRUE(fs::equivalent(base_path(), ORVANTA_TEST_PROGRAM_DIR)) << base_path();
  EXPECT_TRUE(base_path().is_absolute());
}

}  // namespace
}  // namespace orvanta::registration

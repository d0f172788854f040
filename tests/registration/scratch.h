// A private temporary folder per test (the suites' one, tests/fakes),
// whole-file byte helpers and the host folders the tests copy, for the
// registration tool's tests.

#ifndef ORVANTA_TESTS_REGISTRATION_SCRATCH_H_
#define ORVANTA_TESTS_REGISTRATION_SCRATCH_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "registration/text_lines.h"
#include "tests/fakes/temp_dir.h"

namespace orvanta::registration {

// A private temporary folder per test, removed with everything in it when
// the test ends.
using ScratchDir = orvanta::test_support::TempDir;

// Our sample host folder, and the same folder as a registration run leaves
// it; and the host files that a run edits.
inline const std::filesystem::path kSample = ORVANTA_SAMPLE_HOST_DIR;
inline const std::filesystem::path kRegistered = ORVANTA_REGISTERED_SAMPLE_DIR;
inline constexpr const char* kHostFiles[] = {"index.html", "scripts.js"};

inline void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << file;
}

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in.good()) << file;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line break that users of each platform expect in a host file that has
// none of its own yet, stated here rather than taken from the tool, so that
// the tests check what the tool writes and not the tool against itself.
#ifdef _WIN32
inline constexpr std::string_view kExpectedBreak = "\r\n";
#else
inline constexpr std::string_view kExpectedBreak = "\n";
#endif

// Text written with LF, as the tool must write new lines on this platform in
// a file without line breaks of its own.
inline std::string platform_text(std::string_view lf_text) {
  std::string text;
  for (const char c : lf_text) {
    if (c == '\n') {
      text += kExpectedBreak;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace orvanta::registration

#endif  // ORVANTA_TESTS_REGISTRATION_SCRATCH_H_

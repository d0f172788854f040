// A private temporary folder per test, and whole-file byte helpers, for the
// registration tool's tests.

#ifndef ORVANTA_TESTS_REGISTRATION_SCRATCH_H_
#define ORVANTA_TESTS_REGISTRATION_SCRATCH_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "registration/text_lines.h"

namespace orvanta::registration {

// Removed with everything in it when the test ends.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("orvanta_registration_" + std::string(test->test_suite_name()) + "_" + test->name() +
             "_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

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

// Text written with LF, as the tool writes it on this platform.
inline std::string platform_text(std::string_view lf_text) {
  return with_line_breaks(lf_text, kLineBreak);
}

}  // namespace orvanta::registration

#endif  // ORVANTA_TESTS_REGISTRATION_SCRATCH_H_

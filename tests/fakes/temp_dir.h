// A private temporary folder for one test: fresh under the system's
// temporary folder, named after the running test (so that a leftover tells
// whose it is), and removed with everything in it when the TempDir goes.
// Test processes running side by side never share one.

#ifndef ORVANTA_TESTS_FAKES_TEMP_DIR_H_
#define ORVANTA_TESTS_FAKES_TEMP_DIR_H_

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace orvanta::test_support {

class TempDir {
 public:
  TempDir() {
    std::string name = "orvanta";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
      name += std::string("_") + test->test_suite_name() + "_" + test->name();
    }
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    std::random_device entropy;
    do {
      path_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(entropy()));
    } while (!std::filesystem::create_directory(path_));
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace orvanta::test_support

#endif  // ORVANTA_TESTS_FAKES_TEMP_DIR_H_

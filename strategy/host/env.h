// The environment and the file system, as the settings read-in and the
// records need them.
//
// Paths are the platform's (std::filesystem::path joins with a backslash on
// Windows). Every failure is an exception: a missing file is a
// std::filesystem::filesystem_error whose code() is
// std::errc::no_such_file_or_directory.

#ifndef ORVANTA_STRATEGY_HOST_ENV_H_
#define ORVANTA_STRATEGY_HOST_ENV_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

class Env {
 public:
  virtual ~Env() = default;

  // The value of an environment variable, or nothing when it is not set.
  // On Windows the name and the value are UTF-8 (the environment itself is
  // UTF-16); a path made from the value is built from its UTF-8 form
  // (std::u8string), since a plain std::string means the ANSI code page
  // there.
  virtual std::optional<std::string> get_variable(std::string_view name) = 0;

  // Creates `dir` and its missing parents; an existing folder is no error.
  virtual void create_directories(const std::filesystem::path& dir) = 0;

  // The size of a file in bytes.
  virtual std::uintmax_t file_size(const std::filesystem::path& file) = 0;

  // The whole content of a text file, line breaks as stored.
  virtual std::string read_text(const std::filesystem::path& file) = 0;

  // Replaces the file's content with `text` (creating the file if needed).
  // `text` breaks its lines with LF; each is written as the platform's line
  // break: CR LF on Windows, where a CR LF already in `text` stays as it is.
  virtual void write_text(const std::filesystem::path& file, std::string_view text) = 0;
};

// An Env that forwards every call to a target Env, so that a test (or a
// decorator) overrides only the calls it changes. The target must outlive
// the wrapper.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}

  Env& target() const { return target_; }

  std::optional<std::string> get_variable(std::string_view name) override {
    return target_.get_variable(name);
  }
  void create_directories(const std::filesystem::path& dir) override {
    target_.create_directories(dir);
  }
  std::uintmax_t file_size(const std::filesystem::path& file) override {
    return target_.file_size(file);
  }
  std::string read_text(const std::filesystem::path& file) override {
    return target_.read_text(file);
  }
  void write_text(const std::filesystem::path& file, std::string_view text) override {
    target_.write_text(file, text);
  }

 private:
  Env& target_;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_ENV_H_

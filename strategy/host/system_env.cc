/*
 * Implements Env with the standard library on the process's own environment and files. File
 * contents go through streams, whose failures become filesystem_error exceptions built from errno.
 * The object holds no state, so the one instance behind system_env serves every caller.
 */
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "strategy/host/env.h"

namespace orvanta {

namespace {

namespace fs = std::filesystem;

// Takes the error code from errno, so it must be called straight after the failure, before another
// library call changes it.
[[noreturn]] void fail(std::string_view what, const fs::path& file) {
  throw fs::filesystem_error(std::string(what), file,
                             std::error_code(errno, std::generic_category()));
}

class SystemEnv final : public Env {
 public:
  std::optional<std::string> get_variable(std::string_view name) override {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  void create_directories(const fs::path& dir) override { fs::create_directories(dir); }

  std::uintmax_t file_size(const fs::path& file) override { return fs::file_size(file); }

  std::string read_text(const fs::path& file) override {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail("cannot open file for reading", file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fail("cannot read file", file);
    return text;
  }

  void write_text(const fs::path& file, std::string_view text) override {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) fail("cannot open file for writing", file);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing here flushes the buffer while the outcome can still be tested; the destructor would
    // drop a late write error silently.
    out.close();
    if (!out) fail("cannot write file", file);
  }
};

}  // namespace

Env& system_env() {
  static SystemEnv env;
  return env;
}

}  // namespace orvanta

#include "base/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>
#include <system_error>

namespace orvanta::base {

namespace {

// std::cout's buffer: each write goes straight into C's stdout (so that it
// keeps its place among printf's), and the errno of the first write that
// fails is kept, before anything else can change errno.
class CheckedStdout final : public std::streambuf {
 public:
  bool failed() const { return failed_; }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    errno = 0;
    const std::size_t wrote = std::fwrite(text, 1, static_cast<std::size_t>(count), stdout);
    if (wrote != static_cast<std::size_t>(count)) note_failure();
    return static_cast<std::streamsize>(wrote);
  }

  int sync() override {
    errno = 0;
    if (std::fflush(stdout) == 0) return 0;
    note_failure();
    return -1;
  }

 private:
  void note_failure() {
    if (failed_) return;
    failed_ = true;
    error_ = errno;
  }

  bool failed_ = false;
  int error_ = 0;
};

// Never destroyed: std::cout may be flushed at exit, after every static.
CheckedStdout* checked = nullptr;

}  // namespace

void watch_standard_output() {
  if (checked != nullptr) return;
  checked = new CheckedStdout;
  std::cout.rdbuf(checked);
}

int end_standard_output(std::string_view program, int status) {
  const int earlier = errno;  // a printf's failed write may have left it
  std::cout.flush();
  bool failed = checked != nullptr && checked->failed();
  int error = checked != nullptr ? checked->error() : 0;
  errno = 0;
  if (std::fflush(stdout) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  if (std::ferror(stdout) != 0 && !failed) {
    // A write of printf's failed and its errno is gone; what errno holds
    // now is taken only when it is an error of writing.
    failed = true;
    if (earlier == EPIPE || earlier == ENOSPC || earlier == EIO || earlier == EFBIG) {
      error = earlier;
    }
  }
  if (!failed || error == EPIPE) return status;
  const std::string reason = error != 0 ? std::generic_category().message(error)
                                        : std::string("a write to standard output failed");
  std::cerr << program << ": error: writing the answer: " << reason << '\n';
  return status == 0 ? 1 : status;
}

}  // namespace orvanta::base

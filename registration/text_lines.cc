#include "registration/text_lines.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvanta::registration {

namespace {

namespace fs = std::filesystem;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::FILE* open_file(const fs::path& file, const char* mode) {
#ifdef _WIN32
  const std::string narrow(mode);
  return _wfopen(file.c_str(), std::wstring(narrow.begin(), narrow.end()).c_str());
#else
  return std::fopen(file.c_str(), mode);
#endif
}

// "<verb> '<file>'<rest>: <the system's reason>"
[[noreturn]] void fail(int error, const char* verb, const fs::path& file, const char* rest = "") {
  throw std::system_error(error, std::generic_category(),
                          std::string(verb) + " '" + file.string() + "'" + rest);
}

std::string read_bytes(const fs::path& file) {
  errno = 0;
  File in(open_file(file, "rb"));
  if (!in) fail(errno, "cannot open", file, " for reading");
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, in.get());
    bytes.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  if (std::ferror(in.get())) fail(errno, "cannot read", file);
  return bytes;
}

std::string join_with_platform_breaks(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    for (const char c : line) {
      if (c == '\n') {
        text += kLineBreak;
      } else {
        text += c;
      }
    }
  }
  return text;
}

// Opens a new file beside `target` that no one else has, so that two writers
// never share a half-written file.
std::pair<File, fs::path> create_file_beside(const fs::path& target) {
  std::random_device entropy;
  for (int attempt = 0;; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
    fs::path candidate = target;
    candidate.replace_filename("." + target.filename().string() + suffix);
    errno = 0;
    File out(open_file(candidate, "wbx"));  // x: fails if the name exists
    if (out) return {std::move(out), candidate};
    if (errno != EEXIST || attempt == 16) fail(errno, "cannot create a new file beside", target);
  }
}

// Removes the new file unless it has replaced the target.
class RemoveUnlessKept {
 public:
  explicit RemoveUnlessKept(fs::path file) : file_(std::move(file)) {}
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
  ~RemoveUnlessKept() {
    if (!kept_) {
      std::error_code ignored;
      fs::remove(file_, ignored);
    }
  }
  void keep() { kept_ = true; }

 private:
  fs::path file_;
  bool kept_ = false;
};

// Gives the new file the target's permissions (and owner, best effort) and
// makes its content durable before the rename publishes it.
void match_and_sync(std::FILE* out, const fs::path& target) {
#ifdef _WIN32
  // The new file inherits the folder's access rules; a read-only target
  // refuses the rename, as it would refuse an in-place write.
  if (std::fflush(out) != 0 || _commit(_fileno(out)) != 0) fail(errno, "cannot write", target);
#else
  struct stat original {};
  if (::stat(target.c_str(), &original) != 0) fail(errno, "cannot read the permissions of", target);
  // An in-place write would be refused on a file we may not write; the
  // replacement must not get around that.
  if (::access(target.c_str(), W_OK) != 0) fail(errno, "cannot open", target, " for writing");
  const int fd = ::fileno(out);
  // Changing the owner needs privileges; without them the writer owns the file.
  if (original.st_uid != ::geteuid() || original.st_gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(fd, original.st_uid, original.st_gid);
  }
  if (::fchmod(fd, original.st_mode & 07777) != 0)
    fail(errno, "cannot set the permissions of", target);
  if (std::fflush(out) != 0 || ::fsync(fd) != 0) fail(errno, "cannot write", target);
#endif
}

}  // namespace

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += '\n';
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> read_lines(const fs::path& file) { return split_lines(read_bytes(file)); }

void write_lines(const fs::path& file, const std::vector<std::string>& lines) {
  const fs::path target = fs::is_symlink(file) ? fs::canonical(file) : file;
  const std::string text = join_with_platform_breaks(lines);

  auto created = create_file_beside(target);
  const fs::path new_file = created.second;
  RemoveUnlessKept cleanup(new_file);  // outlives `out`, so the file is closed first
  File out = std::move(created.first);
  if (std::fwrite(text.data(), 1, text.size(), out.get()) != text.size()) {
    fail(errno, "cannot write", target);
  }
  match_and_sync(out.get(), target);
  if (std::fclose(out.release()) != 0) fail(errno, "cannot write", target);
  fs::rename(new_file, target);
  cleanup.keep();
}

}  // namespace orvanta::registration

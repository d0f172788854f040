#include "registration/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvanta::registration {

namespace {

namespace fs = std::filesystem;

// "<verb> '<file>'<rest>: <the system's reason>"
[[noreturn]] void fail(int error, const char* verb, const fs::path& file, const char* rest = "") {
  throw std::system_error(error, std::generic_category(),
                          std::string(verb) + " '" + path_text(file) + "'" + rest);
}

// A file refused for what it is: the message tells why in the tool's own
// words, so it leaves out the system's text for the code.
class Refusal final : public std::system_error {
 public:
  Refusal(std::errc code, const std::string& message)
      : std::system_error(std::make_error_code(code), message), message_(message) {}
  const char* what() const noexcept override { return message_.what(); }

 private:
  std::runtime_error message_;  // copied without a failure, as an exception must be
};

// "<verb> '<file>'<rest>: <why>"
[[noreturn]] void refuse(std::errc code, const char* verb, const fs::path& file, const char* rest,
                         const std::string& why) {
  throw Refusal(code, std::string(verb) + " '" + path_text(file) + "'" + rest + ": " + why);
}

std::string kind_text(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a directory";
    case fs::file_type::fifo:
      return "a FIFO (named pipe)";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "a device";
    case fs::file_type::symlink:
      return "a symbolic link";
    default:
      return "a special file";
  }
}

// Refuses `file`, of the kind `type`, which is not a regular file.
[[noreturn]] void refuse_kind(fs::file_type type, const char* verb, const fs::path& file,
                              const char* rest) {
  refuse(type == fs::file_type::directory ? std::errc::is_a_directory : std::errc::invalid_argument,
         verb, file, rest, "it is " + kind_text(type) + ", not a regular file");
}

// Why `file` could not be opened (`error`): what stands at its name when
// that is what stands in the way, else the system's reason. `follow`: the
// open follows a symbolic link.
[[noreturn]] void fail_open(int error, const fs::path& file, const char* rest, bool follow) {
  std::error_code ignored;
  if (fs::symlink_status(file, ignored).type() == fs::file_type::symlink) {
    if (!follow) {
      refuse(std::errc::too_many_symbolic_link_levels, "cannot open", file, rest,
             "it is a symbolic link, which is not followed");
    }
    if (!fs::exists(file, ignored)) {
      refuse(std::errc::no_such_file_or_directory, "cannot open", file, rest,
             "it is a symbolic link to '" + path_text(fs::read_symlink(file, ignored)) +
                 "', which does not exist");
    }
  }
  const fs::file_type type = fs::status(file, ignored).type();
  if (type != fs::file_type::regular && type != fs::file_type::not_found &&
      type != fs::file_type::none && type != fs::file_type::unknown) {
    refuse_kind(type, "cannot open", file, rest);
  }
  fail(error, "cannot open", file, rest);
}

#ifdef _WIN32
using FileStatus = struct _stat64;
int status_of(int fd, FileStatus& status) { return _fstat64(fd, &status); }
fs::file_type type_of(const FileStatus& status) {
  switch (status.st_mode & _S_IFMT) {
    case _S_IFREG:
      return fs::file_type::regular;
    case _S_IFDIR:
      return fs::file_type::directory;
    case _S_IFIFO:
      return fs::file_type::fifo;
    case _S_IFCHR:
      return fs::file_type::character;
    default:
      return fs::file_type::unknown;
  }
}
int close_descriptor(int fd) { return _close(fd); }
#else
using FileStatus = struct stat;
int status_of(int fd, FileStatus& status) { return ::fstat(fd, &status); }
fs::file_type type_of(const FileStatus& status) {
  if (S_ISREG(status.st_mode)) return fs::file_type::regular;
  if (S_ISDIR(status.st_mode)) return fs::file_type::directory;
  if (S_ISFIFO(status.st_mode)) return fs::file_type::fifo;
  if (S_ISSOCK(status.st_mode)) return fs::file_type::socket;
  if (S_ISCHR(status.st_mode)) return fs::file_type::character;
  if (S_ISBLK(status.st_mode)) return fs::file_type::block;
  return fs::file_type::unknown;
}
int close_descriptor(int fd) { return ::close(fd); }
#endif

// An open file descriptor, closed with its owner unless released.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close_descriptor(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The status of the open `fd` of `file`, refused unless it is a regular file.
// On POSIX systems the descriptor, opened without blocking so that a FIFO or
// device answers at once, is made blocking again.
FileStatus require_regular(const Descriptor& fd, const fs::path& file, const char* rest) {
  FileStatus status{};
  if (status_of(fd.get(), status) != 0) fail(errno, "cannot open", file, rest);
  const fs::file_type type = type_of(status);
  if (type != fs::file_type::regular) refuse_kind(type, "cannot open", file, rest);
#ifndef _WIN32
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
    fail(errno, "cannot open", file, rest);
  }
#endif
  return status;
}

[[noreturn]] void refuse_size(const fs::path& file, std::uintmax_t size) {
  refuse(std::errc::file_too_large, "cannot read", file, "",
         "it holds " + std::to_string(size) + " bytes, more than the " +
             std::to_string(kLargestReadFile >> 20) + " MiB that a host file may hold");
}

class StdioFile final : public WritableFile {
 public:
  StdioFile(std::FILE* file, fs::path name) : file_(file), name_(std::move(name)) {}
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;
  ~StdioFile() override {
    if (file_ != nullptr) std::fclose(file_);
  }

  void write(std::string_view bytes) override {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), open()) != bytes.size()) {
      fail(errno, "cannot write", name_);
    }
  }

  void flush() override {
    errno = 0;
#ifdef _WIN32
    if (std::fflush(open()) != 0 || _commit(_fileno(file_)) != 0)
      fail(errno, "cannot write", name_);
#else
    if (std::fflush(open()) != 0 || ::fsync(::fileno(file_)) != 0) {
      fail(errno, "cannot write", name_);
    }
#endif
  }

  void close() override {
    errno = 0;
    std::FILE* file = std::exchange(file_, nullptr);
    if (file == nullptr || std::fclose(file) != 0) fail(errno, "cannot write", name_);
  }

 private:
  std::FILE* open() const {
    if (file_ == nullptr) fail(EBADF, "cannot write", name_, " after closing it");
    return file_;
  }

  std::FILE* file_;
  fs::path name_;
};

// Lock polling: a registration run lasts milliseconds, so a short first
// pause is usually enough; the pauses grow so that a long wait stays cheap.
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{50};

template <typename TryLock>
bool poll_lock(TryLock try_lock, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = kFirstPause;
  for (;;) {
    if (try_lock()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
}

#ifdef _WIN32

// Windows locks are mandatory on the bytes they cover: the lock covers one
// byte far past any end of file, so that locking a host file itself never
// stands in the way of reading or rewriting it.
constexpr DWORD kLockOffsetHigh = 0x40000000;

class WindowsLock final : public FileLock {
 public:
  WindowsLock(HANDLE handle, fs::path name) : handle_(handle), name_(std::move(name)) {}
  WindowsLock(const WindowsLock&) = delete;
  WindowsLock& operator=(const WindowsLock&) = delete;
  ~WindowsLock() override {
    if (locked_) {
      OVERLAPPED at{};
      at.OffsetHigh = kLockOffsetHigh;
      UnlockFileEx(handle_, 0, 1, 0, &at);
    }
    CloseHandle(handle_);
  }

  bool try_lock() override {
    if (locked_) return true;
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      locked_ = true;
      return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
    throw std::system_error(static_cast<int>(error), std::system_category(),
                            "cannot lock '" + path_text(name_) + "'");
  }

  bool lock_within(std::chrono::milliseconds wait) override {
    return poll_lock([this] { return try_lock(); }, wait);
  }

 private:
  HANDLE handle_;
  fs::path name_;
  bool locked_ = false;
};

#else

class FlockLock final : public FileLock {
 public:
  FlockLock(int fd, fs::path name) : fd_(fd), name_(std::move(name)) {}
  FlockLock(const FlockLock&) = delete;
  FlockLock& operator=(const FlockLock&) = delete;
  // Closing the descriptor releases the lock.
  ~FlockLock() override { ::close(fd_); }

  bool try_lock() override {
    if (locked_) return true;
    // flock, unlike fcntl's record locks, belongs to the open file and not to
    // the process, so two runs on threads of one process exclude each other.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return false;
      if (errno != EINTR) fail(errno, "cannot lock", name_);
    }
    locked_ = true;
    return true;
  }

  bool lock_within(std::chrono::milliseconds wait) override {
    return poll_lock([this] { return try_lock(); }, wait);
  }

 private:
  int fd_;
  fs::path name_;
  bool locked_ = false;
};

#endif

class RealFileSystem final : public FileSystem {
 public:
  std::string read(const fs::path& file) override {
#ifdef _WIN32
    const Descriptor in(_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
#else
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
#endif
    if (in.get() < 0) fail_open(errno, file, " for reading", true);
    const FileStatus status = require_regular(in, file, " for reading");
    if (static_cast<std::uintmax_t>(status.st_size) > kLargestReadFile) {
      refuse_size(file, static_cast<std::uintmax_t>(status.st_size));
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
#ifdef _WIN32
      const int got = _read(in.get(), buffer, sizeof buffer);
#else
      const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
#endif
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        fail(errno, "cannot read", file);
      }
      bytes.append(buffer, static_cast<std::size_t>(got));
      // A file that grows while it is read is held to the same bound.
      if (bytes.size() > kLargestReadFile) refuse_size(file, bytes.size());
    }
    return bytes;
  }

  std::unique_ptr<WritableFile> create(const fs::path& file,
                                       [[maybe_unused]] const fs::path& like) override {
#ifdef _WIN32
    // The new file inherits the folder's access rules. A read-only `like`
    // is refused here, as on POSIX systems, and so is then refused the
    // in-place write too, rather than replaced.
    const DWORD original = GetFileAttributesW(like.c_str());
    if (original == INVALID_FILE_ATTRIBUTES) {
      fail(ENOENT, "cannot read the permissions of", like);
    }
    if ((original & FILE_ATTRIBUTE_READONLY) != 0)
      fail(EACCES, "cannot open", like, " for writing");
    errno = 0;
    std::FILE* out = _wfopen(file.c_str(), L"wbx");  // x: fails if the name exists
    if (out == nullptr) {
      // Anything at the name, a folder too, is a name that exists.
      const int error =
          GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES ? EEXIST : errno;
      fail(error, "cannot create", file);
    }
    return std::make_unique<StdioFile>(out, file);
#else
    struct stat original {};
    if (::stat(like.c_str(), &original) != 0) fail(errno, "cannot read the permissions of", like);
    if (::access(like.c_str(), W_OK) != 0) fail(errno, "cannot open", like, " for writing");
    // O_EXCL fails on any name that exists, a link too, so nothing is ever
    // created at the far end of a link planted under the new file's name.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) fail(errno, "cannot create", file);
    std::FILE* out = ::fdopen(fd, "wb");
    if (out == nullptr) {
      const int error = errno;
      ::close(fd);
      ::unlink(file.c_str());
      fail(error, "cannot create", file);
    }
    auto created = std::make_unique<StdioFile>(out, file);
    // Changing the owner needs privileges; without them the writer owns the file.
    if (original.st_uid != ::geteuid() || original.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, original.st_uid, original.st_gid);
    }
    if (::fchmod(fd, original.st_mode & 07777) != 0) {
      const int error = errno;
      created.reset();
      ::unlink(file.c_str());
      fail(error, "cannot set the permissions of", file);
    }
    return created;
#endif
  }

  std::unique_ptr<WritableFile> rewrite(const fs::path& file) override {
    // Opened without emptying, so that a file that is refused stays whole.
#ifdef _WIN32
    // Windows itself refuses to write a read-only file, except where a
    // layer above it grants everything: refused here in every case.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      fail(EACCES, "cannot open", file, " for writing");
    }
    Descriptor out(_wopen(file.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT));
#else
    Descriptor out(::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
#endif
    if (out.get() < 0) fail_open(errno, file, " for writing", true);
    require_regular(out, file, " for writing");
#ifdef _WIN32
    if (_chsize_s(out.get(), 0) != 0) fail(errno, "cannot empty", file);
    std::FILE* stream = _fdopen(out.get(), "wb");
#else
    if (::ftruncate(out.get(), 0) != 0) fail(errno, "cannot empty", file);
    std::FILE* stream = ::fdopen(out.get(), "wb");
#endif
    if (stream == nullptr) fail(errno, "cannot open", file, " for writing");
    out.release();
    return std::make_unique<StdioFile>(stream, file);
  }

  void rename(const fs::path& from, const fs::path& to) override { fs::rename(from, to); }

  void remove(const fs::path& file) override {
    std::error_code error;
    const fs::file_type type = fs::symlink_status(file, error).type();
    if (type == fs::file_type::not_found) fail(ENOENT, "cannot remove", file);
    if (error) throw std::system_error(error, "cannot remove '" + path_text(file) + "'");
    if (type != fs::file_type::regular) refuse_kind(type, "cannot remove", file, "");
      // unlink, unlike remove, never takes a folder that replaced the file.
#ifdef _WIN32
    // Windows deletes no read-only file; POSIX systems, which this follows,
    // ask only the folder.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      SetFileAttributesW(file.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    if (_wunlink(file.c_str()) != 0) fail(errno, "cannot remove", file);
#else
    if (::unlink(file.c_str()) != 0) fail(errno, "cannot remove", file);
#endif
  }

  std::vector<fs::path> list(const fs::path& directory) override {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      std::error_code error;
      if (entry.symlink_status(error).type() == fs::file_type::regular) {
        names.push_back(entry.path().filename());
      }
    }
    return names;
  }

  WriteTarget resolve(const fs::path& file) override {
    if (!fs::is_symlink(file)) return {file, true};
    const fs::path target = fs::canonical(file);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code error;
    if (fs::equivalent(target.parent_path(), folder, error)) {
      return {folder / target.filename(), true};
    }
    return {target, false};
  }

  std::unique_ptr<FileLock> open_lock(const fs::path& file, bool create) override {
    // Read access is enough for a lock, and it is what a read-only lock file
    // left behind by another user still grants.
#ifdef _WIN32
    // A link is opened as itself, and then refused, never followed.
    const HANDLE handle = CreateFileW(
        file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      const DWORD attributes = GetFileAttributesW(file.c_str());
      if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        refuse_kind(fs::file_type::directory, "cannot open", file, " for locking");
      }
      // The generic codes, so that callers can tell a refusal from a missing file.
      const auto code = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT
                            ? std::make_error_code(std::errc::permission_denied)
                        : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                            ? std::make_error_code(std::errc::no_such_file_or_directory)
                            : std::error_code(static_cast<int>(error), std::system_category());
      throw std::system_error(code, "cannot open '" + path_text(file) + "' for locking");
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool on_disk = GetFileType(handle) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(handle, &information) != 0;
    const DWORD attributes = information.dwFileAttributes;
    if (!on_disk || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      CloseHandle(handle);
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        refuse(std::errc::too_many_symbolic_link_levels, "cannot open", file, " for locking",
               "it is a symbolic link or junction, which is not followed");
      }
      refuse_kind(on_disk ? fs::file_type::directory : fs::file_type::unknown, "cannot open", file,
                  " for locking");
    }
    return std::make_unique<WindowsLock>(handle, file);
#else
    // Without blocking, so that a FIFO under the lock's name answers at once;
    // O_NOFOLLOW, so that a link under it is refused rather than followed
    // (with O_CREAT, to create the file at its far end).
    Descriptor fd(::open(file.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0),
                         0644));
    if (fd.get() < 0) fail_open(errno, file, " for locking", false);
    require_regular(fd, file, " for locking");
    return std::make_unique<FlockLock>(fd.release(), file);
#endif
  }
};

}  // namespace

FileSystem& real_file_system() {
  static RealFileSystem files;
  return files;
}

std::string path_text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace orvanta::registration

#include "registration/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <io.h>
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

std::FILE* open_file(const fs::path& file, const char* mode) {
#ifdef _WIN32
  const std::string narrow(mode);
  return _wfopen(file.c_str(), std::wstring(narrow.begin(), narrow.end()).c_str());
#else
  return std::fopen(file.c_str(), mode);
#endif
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
    errno = 0;
    std::FILE* in = open_file(file, "rb");
    if (in == nullptr) fail(errno, "cannot open", file, " for reading");
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
      const std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
      bytes.append(buffer, got);
      if (got < sizeof buffer) break;
    }
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    if (failed) fail(error, "cannot read", file);
    return bytes;
  }

  std::unique_ptr<WritableFile> create(const fs::path& file,
                                       [[maybe_unused]] const fs::path& like) override {
#ifdef _WIN32
    // The new file inherits the folder's access rules; a read-only `like`
    // refuses the rename, as it would refuse an in-place write.
    errno = 0;
    std::FILE* out = open_file(file, "wbx");  // x: fails if the name exists
    if (out == nullptr) fail(errno, "cannot create", file);
    return std::make_unique<StdioFile>(out, file);
#else
    struct stat original {};
    if (::stat(like.c_str(), &original) != 0) fail(errno, "cannot read the permissions of", like);
    if (::access(like.c_str(), W_OK) != 0) fail(errno, "cannot open", like, " for writing");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
    if (!fs::exists(file)) fail(ENOENT, "cannot open", file, " for writing");
    errno = 0;
    std::FILE* out = open_file(file, "wb");
    if (out == nullptr) fail(errno, "cannot open", file, " for writing");
    return std::make_unique<StdioFile>(out, file);
  }

  void rename(const fs::path& from, const fs::path& to) override { fs::rename(from, to); }

  void remove(const fs::path& file) override {
    if (!fs::remove(file)) fail(ENOENT, "cannot remove", file);
  }

  std::vector<fs::path> list(const fs::path& directory) override {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename());
    }
    return names;
  }

  fs::path resolve(const fs::path& file) override {
    return fs::is_symlink(file) ? fs::canonical(file) : file;
  }

  std::unique_ptr<FileLock> open_lock(const fs::path& file, bool create) override {
    // Read access is enough for a lock, and it is what a read-only lock file
    // left behind by another user still grants.
#ifdef _WIN32
    const HANDLE handle = CreateFileW(
        file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // The generic codes, so that callers can tell a refusal from a missing file.
      const auto code = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT
                            ? std::make_error_code(std::errc::permission_denied)
                        : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                            ? std::make_error_code(std::errc::no_such_file_or_directory)
                            : std::error_code(static_cast<int>(error), std::system_category());
      throw std::system_error(code, "cannot open '" + path_text(file) + "' for locking");
    }
    return std::make_unique<WindowsLock>(handle, file);
#else
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) fail(errno, "cannot open", file, " for locking");
    return std::make_unique<FlockLock>(fd, file);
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

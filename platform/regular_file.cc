/*
 * Opens, reads, writes, locks and replaces files through system handles, with a Windows and a
 * POSIX branch behind the same methods. RegularFile::open is the way in: it opens the name without
 * following a link, looks at what the handle holds, and only then cuts or returns it. The other
 * methods work on that one handle until close sets it to kClosed. Errors travel as
 * filesystem_error, and file_exists is the code that create_new turns into an empty result. The
 * helpers that create files lean on that: they try a name and, when it is taken, try another.
 */
#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include "platform/windows.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvanta::platform {

namespace fs = std::filesystem;

namespace {

// A successful open(2) gives no negative number, and on Windows -1 is INVALID_HANDLE_VALUE, so the
// value cannot be mistaken for an open file.
constexpr std::intptr_t kClosed = -1;

[[noreturn]] void fail(const std::string& what, const fs::path& file, std::error_code code) {
  throw fs::filesystem_error(what, file, code);
}

// The refusals of what is not a regular file. The values are the system's
// error numbers nearest to each (so that the Python host sees an OSError
// of the right kind, IsADirectoryError for a folder), the messages ours.
class KindCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "orvanta.regular_file"; }
  std::string message(int value) const override {
    switch (value) {
      case EISDIR:
        return "a folder, not a regular file";
      case ELOOP:
        return "a link, not a regular file (a link is never followed)";
      case ESPIPE:
        return "a FIFO, not a regular file";
      case ENODEV:
        return "a device, not a regular file";
      case EFBIG:
        return "too large to be read whole";
      case EACCES:
        return "a read-only file, which is not replaced";
      default:
        return "not a regular file";
    }
  }
};

// Error categories are compared by address, so there must be one object, shared by the codes made
// here.
const std::error_category& kind_category() {
  static const KindCategory category;
  return category;
}

// What a name holds that is not a regular file, as the refusal names it.
[[noreturn]] void refuse_kind(const char* kind, const fs::path& file) {
  // A string_view makes == compare the characters; on the bare pointers it would compare
  // addresses. Kinds without a case, such as "a socket", become EINVAL, whose message is "not a
  // regular file".
  const std::string_view named(kind);
  const int value = named == "a folder"                                  ? EISDIR
                    : named == "a link"                                  ? ELOOP
                    : named == "a FIFO"                                  ? ESPIPE
                    : named == "a device" || named == "a device or pipe" ? ENODEV
                    : named == "a read-only file"                        ? EACCES
                                                                         : EINVAL;
  fail("refused", file, {value, kind_category()});
}

// A name beside `file` that nobody else picks: for a file written whole
// and then renamed over `file`.
fs::path temporary_beside(const fs::path& file) {
  // One generator for each thread, seeded at the thread's first use, so that no lock is needed.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  // For "out/notes.txt" the result is "out/.notes.txt.tmp-" and a random number. Keeping to the
  // same folder lets the later rename stay within one file system. The name is only likely to be
  // free: callers create it with create_new and pick again when it is taken.
  std::string name = ".";
  name += file.filename().string();
  name += ".tmp-";
  name += std::to_string(random());
  return file.parent_path() / name;
}

#ifdef _WIN32

// The usual failures become generic codes, so that callers meet the same std::errc values as on
// POSIX; others keep their Windows number in the system category.
std::error_code windows_error(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    default:
      return {static_cast<int>(error), std::system_category()};
  }
}

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The rights and the disposition CreateFileW is given for an access.
struct WindowsAccess {
  DWORD desired;
  DWORD disposition;
};

WindowsAccess windows_access(FileAccess access) {
  DWORD desired = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (access) {
    case FileAccess::kRead:
      break;
    case FileAccess::kAppend:
      // Append rights without the general right to write data are what make Windows put the writes
      // at the end of the file.
      desired = GENERIC_READ | FILE_APPEND_DATA | SYNCHRONIZE;
      disposition = OPEN_ALWAYS;
      break;
    case FileAccess::kReplace:
      desired = GENERIC_READ | GENERIC_WRITE;
      // Not CREATE_ALWAYS, which would empty the file before open has looked at what it is.
      disposition = OPEN_ALWAYS;
      break;
    case FileAccess::kReadWrite:
      desired = GENERIC_READ | GENERIC_WRITE;
      break;
    case FileAccess::kCreateNew:
      desired = GENERIC_READ | GENERIC_WRITE;
      disposition = CREATE_NEW;
      break;
  }
  return {desired, disposition};
}

#else

// Retries a call that a signal interrupted.
template <class Call>
auto again(Call call) {
  // The call must return a negative number on failure and set errno. Other errors go back to the
  // caller with errno untouched, ready for last_error().
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// To be called before anything else that may change errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

// refuse_kind picks its error value by comparing these very words, so a change of wording here
// must be made there too.
const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISLNK(mode)) return "a link";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "something that is not a regular file";
}

// The flags open(2) is given for an access: a link is never followed.
int open_flags(FileAccess access) {
  // O_NONBLOCK keeps the open itself from waiting for the other end of a FIFO; open() takes the
  // flag off again once the file is known to be regular. O_CLOEXEC keeps the descriptor out of
  // programs started by exec.
  int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  switch (access) {
    case FileAccess::kRead:
      flags |= O_RDONLY;
      break;
    case FileAccess::kAppend:
      flags |= O_RDWR | O_APPEND | O_CREAT;
      break;
    case FileAccess::kReplace:  // cut only once it is known to be a regular file
      flags |= O_WRONLY | O_CREAT;
      break;
    case FileAccess::kReadWrite:
      flags |= O_RDWR;
      break;
    case FileAccess::kCreateNew:
      // With O_EXCL the system checks and creates in one step, and a link at the name, even a
      // dangling one, counts as existing.
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  return flags;
}

#endif

}  // namespace

// The kind is checked on the opened handle, not on the name, so a name that changes hands after
// the opening cannot alter the answer. Cutting for kReplace comes last: anything refused before it
// keeps its content.
RegularFile RegularFile::open(const fs::path& file, FileAccess access) {
#ifdef _WIN32
  const auto [desired, disposition] = windows_access(access);
  // The reparse point itself is opened, not what it points to, so that a
  // link is seen and refused.
  HANDLE handle = CreateFileW(
      file.wstring().c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Saved first, because GetFileAttributesW may overwrite the last error.
    const DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesW(file.wstring().c_str());
    // Windows may answer a taken name with another error, for instance when a folder holds it.
    // Reporting file_exists whenever the name is there lets create_new pass over it.
    if (access == FileAccess::kCreateNew && attributes != INVALID_FILE_ATTRIBUTES) {
      fail("cannot create the file", file, std::make_error_code(std::errc::file_exists));
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      refuse_kind("a folder", file);
    }
    fail("cannot open the file", file, windows_error(error));
  }
  // From here the object owns the handle, so the throws below close it.
  RegularFile opened(file, reinterpret_cast<std::intptr_t>(handle));
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(handle) != FILE_TYPE_DISK) refuse_kind("a device or pipe", file);
  if (!GetFileInformationByHandle(handle, &information)) {
    fail("cannot look at the file", file, windows_error(GetLastError()));
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    refuse_kind("a link", file);
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) refuse_kind("a folder", file);
  if (access == FileAccess::kReplace) opened.truncate(0);
  return opened;
#else
  const int flags = open_flags(access);
  // The mode counts only when the file is created, and the process's umask takes its bits away:
  // with 022, 0666 becomes 0644.
  const int fd = again([&] { return ::open(file.c_str(), flags, 0666); });
  if (fd < 0) {
    // Saved first, because lstat may overwrite errno.
    const int error = errno;
    struct stat status;
    // O_NOFOLLOW answers a link with ELOOP, a folder opened for writing gives EISDIR, and a FIFO
    // without a reader, opened for writing only, gives ENXIO. ELOOP can also come from the folders
    // above; lstat then fails as well and the plain error below is thrown.
    if (error == ELOOP || error == EISDIR || error == ENXIO) {
      if (::lstat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        refuse_kind(kind_of(status.st_mode), file);
      }
    }
    fail("cannot open the file", file, {error, std::generic_category()});
  }
  // From here the object owns the descriptor, so the throws below close it.
  RegularFile opened(file, fd);
  struct stat status;
  if (::fstat(fd, &status) != 0) fail("cannot look at the file", file, last_error());
  // Needed even after a successful open: a folder or a FIFO can be opened for reading without an
  // error.
  if (!S_ISREG(status.st_mode)) refuse_kind(kind_of(status.st_mode), file);
  // Reads and writes of a regular file wait for the disk only.
  const int status_flags = ::fcntl(fd, F_GETFL);
  // Only O_NONBLOCK is taken off; the other status flags, such as the O_APPEND of kAppend, must
  // stay.
  if (status_flags < 0 || ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    fail("cannot set up the file", file, last_error());
  }
  if (access == FileAccess::kReplace) opened.truncate(0);
  return opened;
#endif
}

std::optional<RegularFile> RegularFile::create_new(const fs::path& file) {
  try {
    return open(file, FileAccess::kCreateNew);
  } catch (const fs::filesystem_error& error) {
    // Only a taken name gives an empty result. Other failures, such as a missing folder, must go
    // on as exceptions, or the loops that try name after name would never end.
    if (error.code() == std::errc::file_exists) return std::nullopt;
    throw;
  }
}

// The source is left closed, so that its destructor does not close the handle now owned here.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, kClosed)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  // Without this test, a move onto itself would close the file and lose it.
  if (this != &other) {
    close();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, kClosed);
  }
  return *this;
}

RegularFile::~RegularFile() { close(); }

void RegularFile::close() {
  if (handle_ == kClosed) return;
#ifdef _WIN32
  CloseHandle(handle_of(handle_));
#else
  ::close(static_cast<int>(handle_));
#endif
  // Makes a second close, or the destructor after a close, do nothing; the system may by then have
  // given the number to another file.
  handle_ = kClosed;
}

std::uintmax_t RegularFile::size() const {
#ifdef _WIN32
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle_of(handle_), &size)) {
    fail("cannot look at the file", path_, windows_error(GetLastError()));
  }
  return static_cast<std::uintmax_t>(size.QuadPart);
#else
  struct stat status;
  if (::fstat(static_cast<int>(handle_), &status) != 0) {
    fail("cannot look at the file", path_, last_error());
  }
  return static_cast<std::uintmax_t>(status.st_size);
#endif
}

// Goes on after a short read, so a result below `size` means that the end of the file was reached.
// A request of 2.5 MiB is made as reads of 1, 1 and 0.5 MiB; the cap also keeps the count within a
// DWORD.
std::size_t RegularFile::read_at(std::uintmax_t offset, char* buffer, std::size_t size) const {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = std::min<std::size_t>(size - done, 1 << 20);
#ifdef _WIN32
    OVERLAPPED at{};
    const std::uintmax_t position = offset + done;
    // The offset is passed in two halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(position & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    if (!ReadFile(handle_of(handle_), buffer + done, static_cast<DWORD>(chunk), &got, &at)) {
      const DWORD error = GetLastError();
      // With an offset given, ReadFile reports the end of the file as this error rather than as
      // zero bytes.
      if (error == ERROR_HANDLE_EOF) break;
      fail("cannot read the file", path_, windows_error(error));
    }
#else
    const auto got = again([&] {
      return ::pread(static_cast<int>(handle_), buffer + done, chunk,
                     static_cast<off_t>(offset + done));
    });
    if (got < 0) fail("cannot read the file", path_, last_error());
#endif
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::string RegularFile::read_all(std::uintmax_t limit) const {
  const std::uintmax_t size = this->size();
  // Checked before the memory is taken; a file of exactly `limit` bytes is still read.
  if (size > limit) {
    fail("refused: " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
             " that such a file can hold",
         path_, {EFBIG, kind_category()});
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  // The file may have shrunk since its size was taken, so the text is cut to what was really read.
  // Bytes added meanwhile are left out.
  text.resize(read_at(0, text.data(), text.size()));
  return text;
}

void RegularFile::write(std::string_view text) {
  while (!text.empty()) {
#ifdef _WIN32
    // WriteFile counts in a DWORD, so a longer text takes several calls.
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(text.size(), std::numeric_limits<DWORD>::max()));
    DWORD wrote = 0;
    if (!WriteFile(handle_of(handle_), text.data(), chunk, &wrote, nullptr)) {
      fail("cannot write the file", path_, windows_error(GetLastError()));
    }
#else
    const auto wrote =
        again([&] { return ::write(static_cast<int>(handle_), text.data(), text.size()); });
    if (wrote < 0) fail("cannot write the file", path_, last_error());
#endif
    // A call that writes nothing and reports no error would otherwise repeat for ever.
    if (wrote == 0) fail("cannot write the file", path_, std::make_error_code(std::errc::io_error));
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

void RegularFile::write_at(std::uintmax_t offset, std::string_view text) {
  while (!text.empty()) {
#ifdef _WIN32
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(text.size(), std::numeric_limits<DWORD>::max()));
    DWORD wrote = 0;
    if (!WriteFile(handle_of(handle_), text.data(), chunk, &wrote, &at)) {
      fail("cannot write the file", path_, windows_error(GetLastError()));
    }
#else
    const auto wrote = again([&] {
      return ::pwrite(static_cast<int>(handle_), text.data(), text.size(),
                      static_cast<off_t>(offset));
    });
    if (wrote < 0) fail("cannot write the file", path_, last_error());
#endif
    if (wrote == 0) fail("cannot write the file", path_, std::make_error_code(std::errc::io_error));
    text.remove_prefix(static_cast<std::size_t>(wrote));
    // Moves in step with the text: if 4 of 10 bytes at offset 100 are taken, the next call writes
    // 6 at 104.
    offset += static_cast<std::uintmax_t>(wrote);
  }
}

// Sets the length without moving the file's position, on both platforms. A size beyond the end
// lengthens the file.
void RegularFile::truncate(std::uintmax_t size) {
#ifdef _WIN32
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(handle_of(handle_), FileEndOfFileInfo, &end, sizeof end)) {
    fail("cannot cut the file", path_, windows_error(GetLastError()));
  }
#else
  if (again([&] { return ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)); }) !=
      0) {
    fail("cannot cut the file", path_, last_error());
  }
#endif
}

void RegularFile::lock() {
#ifdef _WIN32
  // The zeroed OVERLAPPED starts the range at byte 0, and the two MAXDWORD halves of the length
  // carry it past the end of the file. unlock() must name the same range. While it is held,
  // Windows also refuses reads and writes of the range through other handles, whereas flock binds
  // only those who ask for the lock.
  OVERLAPPED whole{};
  if (!LockFileEx(handle_of(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    fail("cannot lock the file", path_, windows_error(GetLastError()));
  }
#else
  if (again([&] { return ::flock(static_cast<int>(handle_), LOCK_EX); }) != 0) {
    fail("cannot lock the file", path_, last_error());
  }
#endif
}

bool RegularFile::try_lock() {
#ifdef _WIN32
  OVERLAPPED whole{};
  if (LockFileEx(handle_of(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                 MAXDWORD, MAXDWORD, &whole)) {
    return true;
  }
  const DWORD error = GetLastError();
  // Both errors are the answer to a lock held elsewhere; anything else is a real failure and is
  // thrown.
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
  fail("cannot lock the file", path_, windows_error(error));
#else
  if (again([&] { return ::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB); }) == 0) {
    return true;
  }
  if (errno == EWOULDBLOCK) return false;
  fail("cannot lock the file", path_, last_error());
#endif
}

// Failures are not reported: FileLock's destructor calls this and must not throw.
void RegularFile::unlock() {
#ifdef _WIN32
  OVERLAPPED whole{};
  UnlockFileEx(handle_of(handle_), 0, MAXDWORD, MAXDWORD, &whole);
#else
  ::flock(static_cast<int>(handle_), LOCK_UN);
#endif
}

// Creating the file is itself the test, so no gap lies between finding a name free and owning it.
// With prefix "run-", suffix ".csv" and run-1.csv present, the result is run-2.csv. An error other
// than a taken name ends the search by an exception.
NewFile create_first_free(const fs::path& dir, std::string_view prefix, std::string_view suffix,
                          long long first) {
  for (long long n = first;; ++n) {
    auto file = dir / (std::string(prefix) + std::to_string(n) + std::string(suffix));
    if (auto created = RegularFile::create_new(file)) return {std::move(file), std::move(*created)};
  }
}

std::uintmax_t regular_file_size(const fs::path& file) {
  return RegularFile::open(file, FileAccess::kRead).size();
}

namespace {

// Refuses a name that holds something other than a regular file.
void refuse_unless_regular_or_missing(const fs::path& file) {
  // symlink_status looks at the name itself, so a link is seen as one. When the look fails,
  // nothing is refused here and the steps that follow meet the trouble themselves.
  std::error_code error;
  const auto status = fs::symlink_status(file, error);
  if (!error && fs::exists(status) && !fs::is_regular_file(status)) {
    refuse_kind(fs::is_symlink(status)     ? "a link"
                : fs::is_directory(status) ? "a folder"
                : fs::is_fifo(status)      ? "a FIFO"
                                           : "something that is not a regular file",
                file);
  }
}

}  // namespace

void check_replaceable(const fs::path& file) {
  refuse_unless_regular_or_missing(file);
#ifdef _WIN32
  // Windows renames nothing over a read-only file.
  const DWORD attributes = GetFileAttributesW(file.wstring().c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    refuse_kind("a read-only file", file);
  }
#endif
  std::optional<RegularFile> probe;
  fs::path probe_path;
  // Creating a file beside `file` shows that the folder accepts new ones; if it does not,
  // create_new throws and the loop ends.
  while (!probe) {
    probe_path = temporary_beside(file);
    probe = RegularFile::create_new(probe_path);
  }
  // Closed before the removal, since on Windows a deleted file's name can stay until its last
  // handle is closed.
  probe.reset();
  std::error_code error;
  fs::remove(probe_path, error);
}

// The rename puts a new file at the name, so on POSIX whoever has the old one open keeps the old
// content, and a lock on it says nothing about the new one.
void replace_whole_file(const fs::path& file, std::string_view text) {
  refuse_unless_regular_or_missing(file);
  std::error_code error;
  std::optional<RegularFile> temporary;
  fs::path temporary_path;
  while (!temporary) {
    temporary_path = temporary_beside(file);
    temporary = RegularFile::create_new(temporary_path);
  }
  try {
    temporary->write(text);
    temporary->close();
#ifdef _WIN32
    if (!MoveFileExW(temporary_path.wstring().c_str(), file.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
      fail("cannot put the file in place", file, windows_error(GetLastError()));
    }
#else
    // rename replaces the name in one step. Should a link have appeared there since the check, the
    // link itself is replaced, not the file it points to.
    if (::rename(temporary_path.c_str(), file.c_str()) != 0) {
      fail("cannot put the file in place", file, last_error());
    }
#endif
  } catch (...) {
    // Closes the file, if writing failed before the close above, so that it can be removed. The
    // removal takes an error code so that its own failure cannot hide the exception being passed
    // on.
    temporary.reset();
    fs::remove(temporary_path, error);
    throw;
  }
}

}  // namespace orvanta::platform

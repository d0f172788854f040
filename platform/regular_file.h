// Files that the programs write and read, opened so that only a regular
// file is ever used: a FIFO, a device, a folder or a link (dangling or not,
// wherever it points) in the place of the file is refused at once with a
// clear error, and never waited on. The last part of the name is never
// followed as a link, so a link planted in a folder cannot send a write
// elsewhere; the folders above it are the ones the user named.
//
// On Windows a reparse point (a link or a junction) in the place of the
// file is refused the same way, and only a disk file is kept.

#ifndef ORVANTA_PLATFORM_REGULAR_FILE_H_
#define ORVANTA_PLATFORM_REGULAR_FILE_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform {

enum class FileAccess {
  kRead,       // an existing file, for reading
  kAppend,     // created when missing; every write goes to the end
  kReplace,    // created when missing, else cut to zero bytes
  kReadWrite,  // an existing file, read and written in place
  kCreateNew,  // created; a name that exists already is refused
};

class RegularFile {
 public:
  // The file opened for `access`. std::filesystem::filesystem_error naming
  // the file when it cannot be opened (no_such_file_or_directory for a
  // missing one, file_exists for kCreateNew on a name that exists) or when
  // what is there is not a regular file.
  static RegularFile open(const std::filesystem::path& file, FileAccess access);
  // As open(file, kCreateNew), but nothing when the name exists already.
  static std::optional<RegularFile> create_new(const std::filesystem::path& file);

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  const std::filesystem::path& path() const { return path_; }
  std::uintmax_t size() const;
  // The whole content; a file larger than `limit` bytes is refused.
  std::string read_all(std::uintmax_t limit) const;
  // Up to `size` bytes from `offset`; fewer at the end of the file.
  std::size_t read_at(std::uintmax_t offset, char* buffer, std::size_t size) const;
  // All of `text`, in one call to the system while it takes it whole (a
  // row of a record is never split between calls).
  void write(std::string_view text);
  // All of `text` from `offset`, whatever the file's position.
  void write_at(std::uintmax_t offset, std::string_view text);
  void truncate(std::uintmax_t size);
  // Waits until this process holds the file's exclusive lock; unlock()
  // lets it go. The lock is the system's: it goes with the process. It is
  // held by this opening of the file: another opening, in this process or
  // another, waits for it.
  void lock();
  // Takes the exclusive lock when no other opening of the file holds it,
  // and says whether it did, at once.
  bool try_lock();
  void unlock();
  void close();

 private:
  RegularFile(std::filesystem::path path, std::intptr_t handle)
      : path_(std::move(path)), handle_(handle) {}

  std::filesystem::path path_;
  std::intptr_t handle_;  // a file descriptor, or a Windows HANDLE
};

// Holds the lock of a RegularFile while it lives.
class FileLock {
 public:
  explicit FileLock(RegularFile& file) : file_(file) { file_.lock(); }
  // For a lock taken already (try_lock).
  FileLock(RegularFile& file, std::adopt_lock_t) : file_(file) {}
  ~FileLock() { file_.unlock(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  RegularFile& file_;
};

struct NewFile {
  std::filesystem::path path;
  RegularFile file;
};

// The first free name `dir`/`prefix`N`suffix`, N from `first` up, claimed
// by creating the file: a name that anything holds (a file, a folder, a
// link) is passed over, so that programs at once each get their own.
NewFile create_first_free(const std::filesystem::path& dir, std::string_view prefix,
                          std::string_view suffix, long long first = 1);

// The size of the regular file `file` (a link is not followed); the errors
// of RegularFile::open.
std::uintmax_t regular_file_size(const std::filesystem::path& file);

// Makes `text` the whole content of `file`: written to a new file beside it
// and then renamed over it, so that the file is either as it was or whole.
// A name that holds something other than a regular file is refused and
// left as it is.
void replace_whole_file(const std::filesystem::path& file, std::string_view text);

// Proves before the work that replace_whole_file(file, ...) can be done:
// refuses what it refuses, and makes and removes a file beside `file`.
// Leaves `file` as it is.
void check_replaceable(const std::filesystem::path& file);

}  // namespace orvanta::platform

#endif  // ORVANTA_PLATFORM_REGULAR_FILE_H_

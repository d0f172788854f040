// The registration tool's one way to the file system: every read, creation,
// write, flush, rename, removal, listing and lock of a registration run goes
// through a FileSystem, so that a test can wrap the real one and fail any
// single operation.
//
// Paths are std::filesystem::path throughout, from the base path to the
// operating system's calls, so that on Windows a name that the ANSI code
// page cannot show reaches the file intact (the calls take wide names).
//
// Only regular files are read, written, locked or removed. Anything else
// at a name (a directory, a FIFO, a socket, a device) is refused at once
// with an error that names the file and tells what stands there: no
// operation ever waits on a FIFO or device, so the tool, which may run inside
// the host's process, cannot hang on one. Symbolic links are followed only
// to the host's own files (read, rewrite and resolve, where a link to the
// page is the host's choice); the lock file, the new files made beside a host
// file and the files that are removed are never reached through a link, so a
// link planted under one of those names can neither create nor remove a file
// elsewhere.
//
// Failures are exceptions (std::system_error or
// std::filesystem::filesystem_error) whose message names the file (see
// path_text); an operation that throws has changed nothing, except that a
// failed write may have written part of its bytes.

#ifndef ORVANTA_REGISTRATION_FILE_SYSTEM_H_
#define ORVANTA_REGISTRATION_FILE_SYSTEM_H_

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::registration {

// A file open for writing. Destroying it closes it and ignores any failure:
// call close() to learn of one.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual void write(std::string_view bytes) = 0;
  // Returns once the bytes written so far are on the storage device.
  virtual void flush() = 0;
  virtual void close() = 0;
};

// An exclusive lock on one file, shared by no other holder in this or any
// other process. The operating system releases it when its holder ends, even
// by a kill, so a lock file left behind never blocks a later holder.
// Destroying the object releases the lock.
class FileLock {
 public:
  virtual ~FileLock() = default;
  // Takes the lock if no one holds it; false when another holder has it.
  virtual bool try_lock() = 0;
  // Waits up to `wait` for the lock; false when the other holder kept it.
  virtual bool lock_within(std::chrono::milliseconds wait) = 0;
};

// The largest file that read() takes: 64 MiB. A host's page or script is
// kilobytes, a bundled one a few megabytes; a run holds a few copies of a
// file's text at once, inside the host's process, so anything far larger is
// not a host file and is refused rather than read whole.
inline constexpr std::uintmax_t kLargestReadFile = std::uintmax_t{64} << 20;

// Where a write to a file lands (see FileSystem::resolve).
struct WriteTarget {
  // The file itself, or the final target of the link that it is.
  std::filesystem::path file;
  // Whether `file` stands in the folder of the name it was reached by, so
  // that a new file may be made beside it to replace it. False for a link to
  // a file in another folder, where the tool creates and removes nothing.
  bool in_folder = true;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The whole file's bytes, following a symbolic link. Refused
  // (std::errc::file_too_large) when it holds more than kLargestReadFile.
  virtual std::string read(const std::filesystem::path& file) = 0;

  // Creates `file`, which must not exist yet (std::errc::file_exists when
  // anything stands at its name, a dangling symbolic link too), with the permission bits and, where
  // allowed, the owner of `like`. Refused (std::errc::permission_denied) when `like` may not be
  // written: its replacement must not get around that.
  virtual std::unique_ptr<WritableFile> create(const std::filesystem::path& file,
                                               const std::filesystem::path& like) = 0;

  // Opens the existing regular file `file` for writing, following a symbolic
  // link, and empties it; creates nothing.
  virtual std::unique_ptr<WritableFile> rewrite(const std::filesystem::path& file) = 0;

  // Puts `from` in the place of `to` in one step: `to` is always either the
  // old file or the new one.
  virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

  // Removes the regular file `file`; a link of that name is refused, not
  // removed or followed.
  virtual void remove(const std::filesystem::path& file) = 0;

  // The names of the regular files of `directory` (no links, folders or
  // other kinds), as the platform gives them.
  virtual std::vector<std::filesystem::path> list(const std::filesystem::path& directory) = 0;

  // Where a write to `file` lands: `file` itself when it is not a symbolic
  // link (also when it does not exist); for a link, its final target, named
  // in `file`'s folder when it stands there, and otherwise with `in_folder`
  // false.
  virtual WriteTarget resolve(const std::filesystem::path& file) = 0;

  // Opens the regular file `file` for locking, never through a symbolic
  // link, creating it when `create` is set and nothing stands at its name.
  // The lock is not taken yet.
  virtual std::unique_ptr<FileLock> open_lock(const std::filesystem::path& file, bool create) = 0;
};

// The platform's file system.
FileSystem& real_file_system();

// `path` as UTF-8 text, for the tool's messages: on every platform the same
// text, whatever the ANSI code page of Windows can show (on POSIX systems the
// name's bytes as they are).
std::string path_text(const std::filesystem::path& path);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_FILE_SYSTEM_H_

#include "registration/run_lock.h"

#include <exception>
#include <system_error>

namespace orvanta::registration {

namespace fs = std::filesystem;

namespace {

bool is_refusal(const std::system_error& error) {
  return error.code() == std::errc::permission_denied ||
         error.code() == std::errc::operation_not_permitted ||
         error.code() == std::errc::read_only_file_system;
}

// The run's lock, opened but not taken: the lock file beside the host's files,
// or, in a folder that takes no new file and holds no lock file yet, the
// first of the host's files that is a regular file (the only way such a folder's files
// can change is in place, which keeps that file and so its lock). Null when
// there is nothing to lock: then no file can be written either.
// A check (create_lock_file false) creates no lock file: without one it
// locks the first host file that is a regular file. Anything but a regular
// file under the lock file's name (a link, a folder, a FIFO) stops the run.
std::unique_ptr<FileLock> open_run_lock(FileSystem& files, const fs::path& base,
                                        const std::vector<fs::path>& host_files,
                                        bool create_lock_file) {
  try {
    return files.open_lock(base / kLockFileName, create_lock_file);
  } catch (const std::system_error& error) {
    const bool missing = error.code() == std::errc::no_such_file_or_directory;
    if (!is_refusal(error) && !(missing && !create_lock_file)) throw;
  }
  for (const auto& file : host_files) {
    try {
      // A host file may be a link; its lock is on the file that is written.
      return files.open_lock(files.resolve(file).file, false);
    } catch (const std::system_error& error) {
      // A host file that is missing or no regular file cannot be written,
      // and its steps report it: the next one is the lock.
      if (error.code() != std::errc::no_such_file_or_directory &&
          error.code() != std::errc::is_a_directory &&
          error.code() != std::errc::invalid_argument &&
          error.code() != std::errc::too_many_symbolic_link_levels) {
        throw;
      }
    }
  }
  return nullptr;
}

}  // namespace

bool take_run_lock(FileSystem& files, const fs::path& base, const std::vector<fs::path>& host_files,
                   bool create_lock_file, std::chrono::milliseconds lock_wait,
                   std::unique_ptr<FileLock>& lock, std::ostream& out) {
  try {
    lock = open_run_lock(files, base, host_files, create_lock_file);
    if (lock && !lock->try_lock()) {
      out << "Waiting for another registration run in '" << path_text(base) << "' to finish ..."
          << '\n';
      if (!lock->lock_within(lock_wait)) {
        out << "An error occurred: another registration run in '" << path_text(base)
            << "' did not finish within "
            << std::chrono::duration_cast<std::chrono::seconds>(lock_wait).count()
            << " seconds; nothing was changed." << '\n';
        return false;
      }
    }
  } catch (const std::exception& error) {
    out << "An error occurred: " << error.what() << '\n';
    return false;
  }
  return true;
}

}  // namespace orvanta::registration

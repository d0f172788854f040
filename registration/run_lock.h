// The lock that makes runs on one folder exclude each other for the whole
// run. Before its first read a run takes an exclusive lock on the lock file
// kLockFileName in the folder of the host's files (created when missing,
// and left there; the lock itself dies with its holder, so the file of a
// killed run blocks no one). In a folder that refuses the lock file, the run
// locks the first of the host's files that is a regular file. When another
// run holds the lock, the run says that it waits, and after `lock_wait` it
// stops with a message and changes nothing. A lock file that is not a
// regular file (a link, a folder, a FIFO) stops the run with a message; it
// is never followed.

#ifndef ORVANTA_REGISTRATION_RUN_LOCK_H_
#define ORVANTA_REGISTRATION_RUN_LOCK_H_

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "registration/file_system.h"

namespace orvanta::registration {

// The lock file of the runs on one folder.
inline constexpr const char* kLockFileName = ".Add_strategy_Orvanta.lock";

// How long a run waits for another run on the same folder. A run takes
// milliseconds; a run that holds the lock far longer is stuck, and the tool
// may be running inside the host's process, which must not hang with it.
inline constexpr std::chrono::milliseconds kLockWait{30000};

// Takes the run's lock on `base`, whose host files are `host_files`, waiting
// up to `lock_wait` for another run. Returns false, having said why on
// `out`, when the run is to stop. `lock` stays null when there is nothing
// to lock: then no file can be written either. A check (create_lock_file
// false) creates no lock file: without one it locks the first host file
// that is a regular file.
bool take_run_lock(FileSystem& files, const std::filesystem::path& base,
                   const std::vector<std::filesystem::path>& host_files, bool create_lock_file,
                   std::chrono::milliseconds lock_wait, std::unique_ptr<FileLock>& lock,
                   std::ostream& out);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_RUN_LOCK_H_

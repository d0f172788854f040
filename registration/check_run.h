// What a registration run would do, told and done to nothing: for each host
// file and each of its steps, the lines that a run would insert (or
// replace) and after which line of the file as it stands now, or that the
// step is done already, or the message that the step would print; and the
// leftovers of stopped runs that a run would remove.

#ifndef ORVANTA_REGISTRATION_CHECK_RUN_H_
#define ORVANTA_REGISTRATION_CHECK_RUN_H_

#include <chrono>
#include <filesystem>
#include <iostream>

#include "registration/file_system.h"
#include "registration/run_lock.h"

namespace orvanta::registration {

// What registration_run(base) would do, told on `out`. The check writes and
// creates no file: it takes the runs' lock file when there is one, so that
// it never reads a folder while a run rewrites it, and otherwise locks the
// page (scripts.js without a page), which is what a run locks where it
// cannot create the lock file. Never throws.
void check_run(const std::filesystem::path& base, std::ostream& out = std::cout);
void check_run(const std::filesystem::path& base, std::ostream& out, FileSystem& files,
               std::chrono::milliseconds lock_wait = kLockWait);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_CHECK_RUN_H_

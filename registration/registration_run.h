// The registration run: adds the strategy "Orvanta" to the host's web user
// interface by four insertions into the host's index.html and scripts.js
// (run_steps.h), each the edit that the named operation makes:
//
//   1. add_code_after_line(index.html, kOrvantaEntry, kQuillmereEntry)
//   2. add_code_after_two_lines(index.html, kProgBlock, kEbrisaCenterInput)
//   3. add_code_after_line(scripts.js, kOrvantaToggleCall, kTilloryToggleCall)
//   4. add_code_after_three_lines(scripts.js, kOrvantaToggleFunction, kEbrisaInputClear)
//
// The steps on one file are made on its lines in memory, each seeing the
// steps before it, and the file is written once at the end, so that it is
// always either as it was or as all its successful steps leave it. A step
// reports its own failure as one line on `out` (see code_insertion.h), and
// the other steps still run; a file that cannot be read fails both its steps
// with that failure. The fragments are left open on purpose (fragments.h).
//
// Each fragment is fitted under the line it follows, the anchor line or the
// last line copied after it (Indentation::kLikeTheLineBefore in
// code_insertion.h): its lines keep their shape and take that line's
// indentation, and no inserted line ends in blanks.
//
// A run is idempotent (run_steps.h): a second run changes nothing and
// prints nothing, and a run after one that stopped part of the way does
// only the missing steps.
//
// Runs on one folder exclude each other for the whole run (run_lock.h). A
// folder where none of the host's files stands gets no lock file: the run
// creates nothing there, and its steps report the missing files.
// Holding the lock, the run first removes the new files that killed
// predecessors left beside the host's files (leftovers.h). Where a file
// cannot be replaced because its folder takes no new file, or because it is
// a link to a file in another folder, it is rewritten in place and the run
// prints one line saying so.
//
// The host's folder `base` is base_path() (host_folder.h) for the tool;
// messages name paths in UTF-8.

#ifndef ORVANTA_REGISTRATION_REGISTRATION_RUN_H_
#define ORVANTA_REGISTRATION_REGISTRATION_RUN_H_

#include <chrono>
#include <filesystem>
#include <iostream>

#include "registration/file_system.h"
#include "registration/run_lock.h"

namespace orvanta::registration {

// The run on `<base>/index.html` and `<base>/scripts.js`. Never throws.
// Returns whether it did its work: true when every step succeeded or was
// done already, false when one failed (its file missing or unreadable, its
// anchor not found, the write refused) or the run could not take its lock;
// each failure is told on `out`.
bool registration_run(const std::filesystem::path& base, std::ostream& out = std::cout);
bool registration_run(const std::filesystem::path& base, std::ostream& out, FileSystem& files,
                      std::chrono::milliseconds lock_wait = kLockWait);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_REGISTRATION_RUN_H_

// The registration run: adds the strategy "Orvanta" to the host's web user
// interface by four insertions into the host's index.html and scripts.js,
// each the edit that the named operation makes:
//
//   1. add_code_after_line(index.html, code1, A1)        the drop-down entry
//   2. add_code_after_two_lines(index.html, code2, A2)   the hidden input block
//   3. add_code_after_line(scripts.js, code3, A3)        the call of the function
//   4. add_code_after_three_lines(scripts.js, code4, A4) the function itself
//
// The steps on one file are made on its lines in memory, each seeing the
// steps before it, and the file is written once at the end, so that it is
// always either as it was or as all its successful steps leave it. A step
// reports its own failure as one line on `out` (see code_insertion.h), and
// the other steps still run; a file that cannot be read fails both its steps
// with that failure. The fragments are left open on purpose: the lines that
// the insertion copies from after the anchor close them.
//
// Each fragment is fitted under the line it follows, the anchor line or the
// last line copied after it (Indentation::kLikeTheLineBefore in
// code_insertion.h): its lines keep their shape and take that line's
// indentation, and no inserted line ends in blanks.
//
// A run is idempotent: a step is skipped when its file already holds the
// fragment's first line of text (blanks around it aside, so that files that
// earlier versions registered with other indentation count too), so a second run
// changes nothing and prints nothing, and a run after one that stopped part
// of the way does only the missing steps.
//
// Runs on one folder exclude each other for the whole run: before its first
// read a run takes an exclusive lock on the lock file kLockFileName in the
// folder of the host's files (created when missing, and left there; the lock
// itself dies with its holder, so the file of a killed run blocks no one).
// In a folder that refuses the lock file, the run locks index.html itself
// (scripts.js when there is no page). When another run holds the lock, the
// run prints that it waits, and after `lock_wait` it stops with a message
// and changes nothing. A lock file that is not a regular file (a link, a
// folder, a FIFO) stops the run with a message; it is never followed.
// Holding the lock, the run first removes the new files that killed
// predecessors left beside the host's files (see text_lines.h): regular
// files in the host's folder itself, and nothing else. Where a file cannot be replaced because its
// folder takes no new file, or because it is a link to a file in another folder, it is rewritten in
// place and the run prints one line saying so.
//
// Where the host's files are (`base_path`): the value of the environment
// variable ORVANTA_HOST_UNPACK_DIR, which the packaged host application sets
// to the directory its packager unpacked into; when it is unset or empty, the
// directory that holds the running program. Both are read in the platform's
// own form (wide on Windows) and stay paths down to the file system, so a
// folder's name may hold any character; messages name paths in UTF-8.

#ifndef ORVANTA_REGISTRATION_REGISTRATION_RUN_H_
#define ORVANTA_REGISTRATION_REGISTRATION_RUN_H_

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "registration/file_system.h"

namespace orvanta::registration {

inline constexpr const char* kUnpackDirVariable = "ORVANTA_HOST_UNPACK_DIR";

// The lock file of the runs on one folder.
inline constexpr const char* kLockFileName = ".Add_strategy_Orvanta.lock";

// How long a run waits for another run on the same folder. A run takes
// milliseconds; a run that holds the lock far longer is stuck, and the tool
// may be running inside the host's process, which must not hang with it.
inline constexpr std::chrono::milliseconds kLockWait{30000};

// The four fragments. Each is a line break followed by its lines, each line
// ending with a line break.
extern const std::string code1;  // the entry "Orvanta" of the strategy drop-down
extern const std::string code2;  // the opened block "prog_container" with the input "prog"
extern const std::string code3;  // the call "toggleOrvantaOptions();"
extern const std::string code4;  // the opened function toggleOrvantaOptions

// The anchors, matched as a part of a line.
extern const std::string A1;  // the drop-down entry of Quillmere (one trailing blank)
extern const std::string A2;  // the input "ebrisa_center" (40 leading blanks)
extern const std::string A3;  // the call "toggleTilloryOptions();"
extern const std::string A4;  // the statement that clears the "ebrisa_center" input

// The directory of the running program's own file.
// Throws std::system_error when the platform cannot tell it.
std::filesystem::path executable_directory();

// ORVANTA_HOST_UNPACK_DIR when set and not empty, else executable_directory().
std::filesystem::path base_path();

// What registration_run(base) would do, told on `out` and done to nothing:
// for each file and each of its steps, the lines that a run would insert (or
// replace) and after which line of the file as it stands now, or that the
// step is done already, or the message that the step would print; and the
// leftovers of stopped runs that a run would remove. The check writes and
// creates no file: it takes the runs' lock file when there is one, so that
// it never reads a folder while a run rewrites it, and otherwise locks the
// page (scripts.js without a page), which is what a run locks where it
// cannot create the lock file. Never throws.
void check_run(const std::filesystem::path& base, std::ostream& out = std::cout);
void check_run(const std::filesystem::path& base, std::ostream& out, FileSystem& files,
               std::chrono::milliseconds lock_wait = kLockWait);

// The run on `<base>/index.html` and `<base>/scripts.js`. Never throws.
void registration_run(const std::filesystem::path& base, std::ostream& out = std::cout);
void registration_run(const std::filesystem::path& base, std::ostream& out, FileSystem& files,
                      std::chrono::milliseconds lock_wait = kLockWait);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_REGISTRATION_RUN_H_

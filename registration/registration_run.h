// The registration run: adds the strategy "Orvanta" to the host's web user
// interface by four insertions into the host's index.html and scripts.js.
//
//   1. add_code_after_line(index.html, code1, A1)        the drop-down entry
//   2. add_code_after_two_lines(index.html, code2, A2)   the hidden input block
//   3. add_code_after_line(scripts.js, code3, A3)        the call of the function
//   4. add_code_after_three_lines(scripts.js, code4, A4) the function itself
//
// Each step reads its file afresh and runs whatever happened to the steps
// before it; a step reports its own failure as one line on `out` (see
// code_insertion.h) and the run prints nothing else. The fragments are left
// open on purpose: the lines that the insertion copies from after the anchor
// close them.
//
// A run is idempotent: a step is skipped when its file already holds the
// fragment's first line of text (blanks around it aside), so a second run
// changes nothing and prints nothing, and a run after one that stopped part
// of the way does only the missing steps. An unreadable file is not skipped:
// its step reports the failure.
//
// Where the host's files are (`base_path`): the value of the environment
// variable ORVANTA_HOST_UNPACK_DIR, which the packaged host application sets
// to the directory its packager unpacked into; when it is unset or empty, the
// directory that holds the running program.

#ifndef ORVANTA_REGISTRATION_REGISTRATION_RUN_H_
#define ORVANTA_REGISTRATION_REGISTRATION_RUN_H_

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

namespace orvanta::registration {

inline constexpr const char* kUnpackDirVariable = "ORVANTA_HOST_UNPACK_DIR";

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

// The run on `<base>/index.html` and `<base>/scripts.js`. Never throws.
void registration_run(const std::filesystem::path& base, std::ostream& out = std::cout);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_REGISTRATION_RUN_H_

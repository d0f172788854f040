// A failure to write or read a file in a person's words: the folder that is
// missing, not the system's "filesystem error: cannot open the file: ...
// [nodir/.x.svg.tmp-2824705384378356427]".

#ifndef ORVANTA_CLI_FILE_FAILURE_H_
#define ORVANTA_CLI_FILE_FAILURE_H_

#include <exception>
#include <filesystem>
#include <string>

namespace orvanta::cli {

// The file that a failure names, as the user named it: a temporary file
// written beside it (".x.svg.tmp-N") is the file itself ("x.svg").
std::filesystem::path named_file(const std::filesystem::path& file);

// Why `error` failed, for a message that names the file already: "the
// folder 'nodir' does not exist", "'afile' is a file, not a folder", the
// system's reason ("No space left on device") or, for an error that is no
// file system error, its own message.
std::string file_failure_reason(const std::exception& error);

// Throws, as a file system error of `file`, when the folder that would hold
// `file` does not exist or is no folder: a file is refused before the work
// that would write it.
void refuse_missing_folder(const std::filesystem::path& file);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_FILE_FAILURE_H_

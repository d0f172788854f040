// The steps of a registration run, in their order, on the host's files in
// one folder: each fragment with its anchor and the insertion that puts it
// there (see fragments.h), and what a step needs to know of its file.
//
// A run is idempotent: a step is skipped when its file already holds the
// fragment's first line of text (blanks around it aside, so that files that
// earlier versions registered with other indentation count too).

#ifndef ORVANTA_REGISTRATION_RUN_STEPS_H_
#define ORVANTA_REGISTRATION_RUN_STEPS_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "registration/code_insertion.h"
#include "registration/file_system.h"

namespace orvanta::registration {

struct Step {
  Placement placement;
  const std::string& code;
  const std::string& anchor;
  std::string_view what;  // how a check names the step
};

// The steps on one host file.
struct FileSteps {
  std::filesystem::path file;
  std::vector<Step> steps;
};

// The run's steps on `<base>/index.html`, then on `<base>/scripts.js`.
std::vector<FileSteps> host_file_steps(const std::filesystem::path& base);

// The host's files in `base`, in the order of their steps.
std::vector<std::filesystem::path> host_files_in(const std::filesystem::path& base);

// Whether anything stands in `base` under the name of one of `host_files`
// (a regular file, or a link): where none does, a run creates no file there.
// True when the folder cannot be listed for another reason than that it is
// missing.
bool host_files_found(FileSystem& files, const std::filesystem::path& base,
                      const std::vector<std::filesystem::path>& host_files);

// Whether `lines` hold the fragment `code` already: one of them holds its
// first line of text, without the blanks around it.
bool holds_fragment(const std::vector<std::string>& lines, std::string_view code);

// A host file's lines, or (lines empty) why they could not be read: each
// step on the file then fails with that, but for a file that the tool
// refuses to read whole (one larger than kLargestReadFile), which is told
// once for the file.
struct HostFile {
  std::vector<std::string> lines;
  std::string read_failure;
  bool told_once = false;
};

HostFile read_host_file(FileSystem& files, const std::filesystem::path& file);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_RUN_STEPS_H_

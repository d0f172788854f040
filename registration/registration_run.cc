#include "registration/registration_run.h"

#include <exception>
#include <memory>
#include <vector>

#include "registration/leftovers.h"
#include "registration/run_lock.h"
#include "registration/run_steps.h"
#include "registration/text_lines.h"

namespace orvanta::registration {

namespace fs = std::filesystem;

namespace {

// The steps on one file, done on its lines in memory and written once: the
// file is always either as it was or as all its successful steps leave it.
// A file that cannot be read fails each of its steps with that failure, one
// that the tool refuses to read whole fails them with one message. Returns
// whether every step succeeded or was done already.
bool register_file(FileSystem& files, const FileSteps& host_file, std::ostream& out) {
  const fs::path& file = host_file.file;
  auto [lines, read_failure, told_once] = read_host_file(files, file);
  if (!read_failure.empty()) {
    const std::size_t times = told_once ? 1 : host_file.steps.size();
    for (std::size_t k = 0; k < times; ++k) out << "An error occurred: " << read_failure << '\n';
    return false;
  }
  bool changed = false;
  bool succeeded = true;
  for (const Step& step : host_file.steps) {
    if (holds_fragment(lines, step.code)) continue;
    try {
      const bool inserted = insert_code(lines, step.placement, step.code, step.anchor, out,
                                        Indentation::kLikeTheLineBefore);
      changed = inserted || changed;
      succeeded = inserted && succeeded;
    } catch (const std::exception& error) {
      out << "An error occurred: " << error.what() << '\n';
      succeeded = false;
    }
  }
  if (!changed) return succeeded;
  try {
    const Written written = write_lines(files, file, lines);
    if (written == Written::kInPlace) {
      out << "No new file can be created beside '" << path_text(file)
          << "': it was rewritten in place." << '\n';
    } else if (written == Written::kThroughLink) {
      out << "'" << path_text(file)
          << "' is a link to a file in another folder: that file was rewritten in place." << '\n';
    }
  } catch (const std::exception& error) {
    out << "An error occurred: " << error.what() << '\n';
    return false;
  }
  return succeeded;
}

}  // namespace

bool registration_run(const fs::path& base, std::ostream& out) {
  return registration_run(base, out, real_file_system());
}

bool registration_run(const fs::path& base, std::ostream& out, FileSystem& files,
                      std::chrono::milliseconds lock_wait) {
  const std::vector<fs::path> host_files = host_files_in(base);
  // Where no host file stands (the tool's own folder, say, when the host
  // named none) the run creates no lock file.
  const bool found = host_files_found(files, base, host_files);
  std::unique_ptr<FileLock> lock;
  if (!take_run_lock(files, base, host_files, found, lock_wait, lock, out)) return false;

  remove_leftovers(files, base, host_files);
  bool succeeded = true;
  for (const FileSteps& host_file : host_file_steps(base)) {
    succeeded = register_file(files, host_file, out) && succeeded;
  }
  return succeeded;
}

}  // namespace orvanta::registration

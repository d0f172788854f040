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
// A file that cannot be read fails each of its steps with that failure.
void register_file(FileSystem& files, const FileSteps& host_file, std::ostream& out) {
  const fs::path& file = host_file.file;
  auto [lines, read_failure] = read_host_file(files, file);
  bool changed = false;
  for (const Step& step : host_file.steps) {
    if (!read_failure.empty()) {
      out << "An error occurred: " << read_failure << '\n';
      continue;
    }
    if (holds_fragment(lines, step.code)) continue;
    try {
      changed = insert_code(lines, step.placement, step.code, step.anchor, out,
                            Indentation::kLikeTheLineBefore) ||
                changed;
    } catch (const std::exception& error) {
      out << "An error occurred: " << error.what() << '\n';
    }
  }
  if (!changed) return;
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
  }
}

}  // namespace

void registration_run(const fs::path& base, std::ostream& out) {
  registration_run(base, out, real_file_system());
}

void registration_run(const fs::path& base, std::ostream& out, FileSystem& files,
                      std::chrono::milliseconds lock_wait) {
  const std::vector<fs::path> host_files = host_files_in(base);
  std::unique_ptr<FileLock> lock;
  if (!take_run_lock(files, base, host_files, true, lock_wait, lock, out)) return;

  remove_leftovers(files, base, host_files);
  for (const FileSteps& host_file : host_file_steps(base)) register_file(files, host_file, out);
}

}  // namespace orvanta::registration

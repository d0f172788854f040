#include "registration/check_run.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/join.h"
#include "registration/change_report.h"
#include "registration/leftovers.h"
#include "registration/run_steps.h"
#include "registration/text_lines.h"

namespace orvanta::registration {

namespace fs = std::filesystem;

namespace {

// What the run does to one file, told step by step; nothing is written.
void check_file(FileSystem& files, const FileSteps& host_file, std::ostream& out) {
  out << "'" << path_text(host_file.file) << "':\n";
  auto [lines, read_failure, told_once] = read_host_file(files, host_file.file);
  if (told_once) {
    out << "  An error occurred: " << read_failure << '\n';
    return;
  }
  std::vector<std::size_t> origin(lines.size());
  for (std::size_t k = 0; k < origin.size(); ++k) origin[k] = k + 1;
  for (const Step& step : host_file.steps) {
    out << "  " << step.what << ": ";
    if (!read_failure.empty()) {
      out << "An error occurred: " << read_failure << '\n';
      continue;
    }
    if (holds_fragment(lines, step.code)) {
      out << "done already\n";
      continue;
    }
    const std::vector<std::string> before = split_lines(base::join(lines));
    try {
      if (insert_code(lines, step.placement, step.code, step.anchor, out,
                      Indentation::kLikeTheLineBefore)) {
        tell_change(before, split_lines(base::join(lines)), origin, out);
      }
    } catch (const std::exception& error) {
      out << "An error occurred: " << error.what() << '\n';
    }
  }
}

}  // namespace

void check_run(const fs::path& base, std::ostream& out) {
  check_run(base, out, real_file_system());
}

void check_run(const fs::path& base, std::ostream& out, FileSystem& files,
               std::chrono::milliseconds lock_wait) {
  const std::vector<fs::path> host_files = host_files_in(base);
  std::unique_ptr<FileLock> lock;
  // The lock is held until the function returns, so leftovers and files are looked at under the
  // same lock.
  if (!take_run_lock(files, base, host_files, false, lock_wait, lock, out)) return;

  out << "What a registration run in '" << path_text(base) << "' would do (nothing is changed):\n";
  for (const auto& leftover : find_leftovers(files, base, host_files)) {
    out << "a run removes '" << path_text(leftover) << "', left by a run that was stopped\n";
  }
  for (const FileSteps& host_file : host_file_steps(base)) check_file(files, host_file, out);
}

}  // namespace orvanta::registration

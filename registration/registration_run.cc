#include "registration/registration_run.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <memory>
#include <system_error>
#include <vector>

#include "registration/code_insertion.h"
#include "registration/file_system.h"
#include "registration/join.h"
#include "registration/text_lines.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvanta::registration {

namespace {

namespace fs = std::filesystem;

struct Line {
  std::size_t leading_blanks;
  std::string_view text;
  std::size_t trailing_blanks = 0;
};

std::string blanks_around(const Line& line) {
  return std::string(line.leading_blanks, ' ') + std::string(line.text) +
         std::string(line.trailing_blanks, ' ');
}

// A line break, then every line with its own line break.
std::string fragment(std::initializer_list<Line> lines) {
  std::vector<std::string> texts;
  for (const auto& line : lines) texts.push_back(blanks_around(line));
  return "\n" + join(texts, "\n") + "\n";
}

// The fragment's first line of text without the blanks around it: what a
// file that already went through this step holds.
std::string signature(std::string_view code) {
  for (const auto& line : split_lines(code)) {
    const auto first = line.find_first_not_of(" \n");
    if (first == std::string::npos) continue;
    return line.substr(first, line.find_last_not_of(" \n") - first + 1);
  }
  return std::string(code);
}

bool holds(const std::vector<std::string>& lines, std::string_view code) {
  const std::string mark = signature(code);
  for (const auto& line : lines) {
    if (line.find(mark) != std::string::npos) return true;
  }
  return false;
}

bool is_refusal(const std::system_error& error) {
  return error.code() == std::errc::permission_denied ||
         error.code() == std::errc::operation_not_permitted ||
         error.code() == std::errc::read_only_file_system;
}

// The run's lock, opened but not taken: the lock file beside the host's files,
// or, in a folder that takes no new file and holds no lock file yet, the
// first of the host's files that is a regular file (the only way such a folder's files
// can change is in place, which keeps that file and so its lock). Null when
// there is nothing to lock: then no file can be written either.
// A check (create_lock_file false) creates no lock file: without one it
// locks the first host file that is a regular file. Anything but a regular
// file under the lock file's name (a link, a folder, a FIFO) stops the run.
std::unique_ptr<FileLock> open_run_lock(FileSystem& files, const fs::path& base,
                                        const std::vector<fs::path>& host_files,
                                        bool create_lock_file) {
  try {
    return files.open_lock(base / kLockFileName, create_lock_file);
  } catch (const std::system_error& error) {
    const bool missing = error.code() == std::errc::no_such_file_or_directory;
    if (!is_refusal(error) && !(missing && !create_lock_file)) throw;
  }
  for (const auto& file : host_files) {
    try {
      // A host file may be a link; its lock is on the file that is written.
      return files.open_lock(files.resolve(file).file, false);
    } catch (const std::system_error& error) {
      // A host file that is missing or no regular file cannot be written,
      // and its steps report it: the next one is the lock.
      if (error.code() != std::errc::no_such_file_or_directory &&
          error.code() != std::errc::is_a_directory &&
          error.code() != std::errc::invalid_argument &&
          error.code() != std::errc::too_many_symbolic_link_levels) {
        throw;
      }
    }
  }
  return nullptr;
}

// The new files that earlier runs, killed before their rename, left beside
// the host's files: regular files in the host's folder itself, under a name
// that a writer of this tool gives to the new file of a host file (or of the
// file in that folder that a host file links to). Nothing outside the folder
// is looked at, so a link to another folder never exposes that folder's files.
std::vector<fs::path> find_leftovers(FileSystem& files, const fs::path& base,
                                     const std::vector<fs::path>& host_files) {
  std::vector<fs::path> names;
  for (const auto& file : host_files) {
    names.push_back(file.filename());
    try {
      const WriteTarget target = files.resolve(file);
      if (target.in_folder && target.file.filename() != file.filename()) {
        names.push_back(target.file.filename());
      }
    } catch (const std::exception&) {
      continue;
    }
  }
  std::vector<fs::path> leftovers;
  try {
    for (const auto& entry : files.list(base)) {
      const auto is_leftover = [&](const fs::path& name) { return is_new_file_of(entry, name); };
      if (std::any_of(names.begin(), names.end(), is_leftover)) leftovers.push_back(base / entry);
    }
  } catch (const std::exception&) {
    return {};
  }
  return leftovers;
}

// Removes the leftovers. One that stays does no harm, so a failure here is
// not reported: the next run tries again.
void remove_leftovers(FileSystem& files, const fs::path& base,
                      const std::vector<fs::path>& host_files) {
  for (const auto& leftover : find_leftovers(files, base, host_files)) {
    try {
      files.remove(leftover);
    } catch (const std::exception&) {
      continue;
    }
  }
}

struct Step {
  Placement placement;
  const std::string& code;
  const std::string& anchor;
  std::string_view what;  // how a check names the step
};

// Tells what one step changes in a file: the lines as they stand before and
// after it, the differing middle between the longest common start and end.
// `origin` holds, for each line before the step, its number in the file as
// it was read (0 for a line that an earlier step inserted), and is updated.
void tell_change(const std::vector<std::string>& before, const std::vector<std::string>& after,
                 std::vector<std::size_t>& origin, std::ostream& out) {
  std::size_t start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
  std::size_t end = 0;
  while (end < before.size() - start && end < after.size() - start &&
         before[before.size() - 1 - end] == after[after.size() - 1 - end]) {
    ++end;
  }
  const std::size_t removed = before.size() - start - end;
  const std::size_t inserted = after.size() - start - end;
  const auto lines = [](std::size_t n) {
    return std::to_string(n) + (n == 1 ? " line" : " lines");
  };
  // The number in the read file of the nearest line at or before `at` that
  // the file held when it was read; 0 when there is none.
  const auto read_line_before = [&](std::size_t at) {
    for (std::size_t k = at; k > 0; --k) {
      if (origin[k - 1] != 0) return origin[k - 1];
    }
    return std::size_t{0};
  };
  const auto show = [&](char mark, const std::string& line) {
    out << "    " << mark;
    if (line != "\n")
      out << ' ' << std::string_view(line).substr(0, line.find_last_not_of('\n') + 1);
    out << '\n';
  };
  if (removed == 0) {
    const std::size_t after_line = read_line_before(start);
    out << "a run inserts " << lines(inserted)
        << (after_line == 0 ? std::string(" at the start of the file")
                            : " after line " + std::to_string(after_line))
        << ":\n";
  } else {
    out << "a run replaces " << lines(removed) << " from line "
        << std::max<std::size_t>(read_line_before(start + 1), 1) << " with " << lines(inserted)
        << ":\n";
    for (std::size_t k = start; k < start + removed; ++k) show('-', before[k]);
  }
  for (std::size_t k = start; k < start + inserted; ++k) show('+', after[k]);

  std::vector<std::size_t> moved(origin.begin(),
                                 origin.begin() + static_cast<std::ptrdiff_t>(start));
  moved.resize(start + inserted, 0);
  moved.insert(moved.end(), origin.end() - static_cast<std::ptrdiff_t>(end), origin.end());
  origin = std::move(moved);
}

// A host file's lines, or (lines empty) why they could not be read: each
// step on the file then fails with that.
struct HostFile {
  std::vector<std::string> lines;
  std::string read_failure;
};

HostFile read_host_file(FileSystem& files, const fs::path& file) {
  try {
    return {read_lines(files, file), ""};
  } catch (const std::exception& error) {
    return {{}, error.what()};
  }
}

// What the run does to one file, told step by step; nothing is written.
void check_file(FileSystem& files, const fs::path& file, std::initializer_list<Step> steps,
                std::ostream& out) {
  out << "'" << path_text(file) << "':\n";
  auto [lines, read_failure] = read_host_file(files, file);
  std::vector<std::size_t> origin(lines.size());
  for (std::size_t k = 0; k < origin.size(); ++k) origin[k] = k + 1;
  for (const Step& step : steps) {
    out << "  " << step.what << ": ";
    if (!read_failure.empty()) {
      out << "An error occurred: " << read_failure << '\n';
      continue;
    }
    if (holds(lines, step.code)) {
      out << "done already\n";
      continue;
    }
    const std::vector<std::string> before = split_lines(join(lines));
    try {
      if (insert_code(lines, step.placement, step.code, step.anchor, out,
                      Indentation::kLikeTheLineBefore)) {
        tell_change(before, split_lines(join(lines)), origin, out);
      }
    } catch (const std::exception& error) {
      out << "An error occurred: " << error.what() << '\n';
    }
  }
}

// The steps on each host file.
struct FileSteps {
  fs::path file;
  std::initializer_list<Step> steps;
};

// The steps on one file, done on its lines in memory and written once: the
// file is always either as it was or as all its successful steps leave it.
// A file that cannot be read fails each of its steps with that failure.
void register_file(FileSystem& files, const fs::path& file, std::initializer_list<Step> steps,
                   std::ostream& out) {
  auto [lines, read_failure] = read_host_file(files, file);
  bool changed = false;
  for (const Step& step : steps) {
    if (!read_failure.empty()) {
      out << "An error occurred: " << read_failure << '\n';
      continue;
    }
    if (holds(lines, step.code)) continue;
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

const std::string code1 = fragment({
    {44, R"(<option value="Orvanta">Orvanta</option>)"},
});

const std::string code2 = fragment({
    {36, R"(<div id="prog_container" class="hidden">)"},
    {40,
     R"(<input type="number" id="prog_input" name="prog" placeholder="Progression after first loss" min="2">)",
     20},
});

const std::string code3 = fragment({
    {0, "toggleOrvantaOptions();"},
});

const std::string code4 = fragment({
    {0, "function toggleOrvantaOptions() {"},
    {4, "var strategyDropdown = document.getElementById('option_menu_strategy');"},
    {4,
     "var progContainer = document.getElementById('prog_container'); // The container for the "
     "input"},
    {4, "var progInput = document.getElementById('prog_input'); // The input field"},
    {0, ""},
    {4, "strategyDropdown.addEventListener('change', function () {"},
    {8, "if (this.value === 'Orvanta') {"},
    {12, "progContainer.classList.remove('hidden'); // Show the container"},
    {12, "progInput.setAttribute('required', 'required'); // Make the input required"},
    {8, "} else {"},
    {12, "progContainer.classList.add('hidden'); // Hide the container"},
    {12, "progInput.removeAttribute('required'); // Remove the required attribute"},
    {12, R"(progInput.value = ""; // Reset the input value)"},
});

const std::string A1 = blanks_around({0, R"(<option value="Quillmere">Quillmere</option>)", 1});
const std::string A2 = blanks_around(
    {40,
     R"(<input type="number" id="ebrisa_center_input" name="ebrisa_center" placeholder="Your lucky number" min="1" max="36">)"});
const std::string A3 = "toggleTilloryOptions();";
const std::string A4 = R"(ebrisaInput.value = "";)";

fs::path executable_directory() {
#ifdef _WIN32
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size == 0) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              "cannot find the program's own file");
    }
    if (size < name.size()) {
      name.resize(size);
      break;
    }
    name.resize(name.size() * 2);  // truncated: try a larger buffer
  }
  return fs::path(name).parent_path();
#else
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw std::system_error(error, "cannot find the program's own file");
  return self.parent_path();
#endif
}

fs::path base_path() {
#ifdef _WIN32
  // The wide environment holds the folder's name as the host set it; the
  // narrow one has it in the ANSI code page, without the characters that
  // this cannot show.
  const std::string_view variable = kUnpackDirVariable;
  const std::wstring name(variable.begin(), variable.end());
  std::wstring unpacked(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetEnvironmentVariableW(name.c_str(), unpacked.data(), static_cast<DWORD>(unpacked.size()));
    if (size == 0) break;  // unset or empty
    if (size < unpacked.size()) {
      unpacked.resize(size);
      return fs::path(unpacked);
    }
    unpacked.resize(size);  // too long for the buffer: size is what it needs
  }
#else
  const char* unpacked = std::getenv(kUnpackDirVariable);
  if (unpacked != nullptr && *unpacked != '\0') return fs::path(unpacked);
#endif
  return executable_directory();
}

void registration_run(const fs::path& base, std::ostream& out) {
  registration_run(base, out, real_file_system());
}

namespace {

// Takes the run's lock on `base`, waiting up to `lock_wait` for another run.
// Returns false, having said why on `out`, when the run is to stop. `lock`
// stays null when there is nothing to lock.
bool take_run_lock(FileSystem& files, const fs::path& base, const std::vector<fs::path>& host_files,
                   bool create_lock_file, std::chrono::milliseconds lock_wait,
                   std::unique_ptr<FileLock>& lock, std::ostream& out) {
  try {
    lock = open_run_lock(files, base, host_files, create_lock_file);
    if (lock && !lock->try_lock()) {
      out << "Waiting for another registration run in '" << path_text(base) << "' to finish ..."
          << '\n';
      if (!lock->lock_within(lock_wait)) {
        out << "An error occurred: another registration run in '" << path_text(base)
            << "' did not finish within "
            << std::chrono::duration_cast<std::chrono::seconds>(lock_wait).count()
            << " seconds; nothing was changed." << '\n';
        return false;
      }
    }
  } catch (const std::exception& error) {
    out << "An error occurred: " << error.what() << '\n';
    return false;
  }
  return true;
}

// The run's steps, in their order, on the host's files in `base`.
template <typename Visit>
void for_each_file(const fs::path& base, Visit visit) {
  visit(FileSteps{base / "index.html",
                  {{Placement::kAfterLine, code1, A1, "the entry \"Orvanta\" of the strategy list"},
                   {Placement::kAfterTwoLines, code2, A2,
                    "the hidden block \"prog_container\" with its input \"prog\""}}});
  visit(FileSteps{base / "scripts.js",
                  {{Placement::kAfterLine, code3, A3, "the call of toggleOrvantaOptions"},
                   {Placement::kAfterThreeLines, code4, A4, "the function toggleOrvantaOptions"}}});
}

std::vector<fs::path> host_files_in(const fs::path& base) {
  std::vector<fs::path> host_files;
  for_each_file(base, [&](const FileSteps& file) { host_files.push_back(file.file); });
  return host_files;
}

}  // namespace

void registration_run(const fs::path& base, std::ostream& out, FileSystem& files,
                      std::chrono::milliseconds lock_wait) {
  const std::vector<fs::path> host_files = host_files_in(base);
  std::unique_ptr<FileLock> lock;
  if (!take_run_lock(files, base, host_files, true, lock_wait, lock, out)) return;

  remove_leftovers(files, base, host_files);
  for_each_file(base,
                [&](const FileSteps& file) { register_file(files, file.file, file.steps, out); });
}

void check_run(const fs::path& base, std::ostream& out) {
  check_run(base, out, real_file_system());
}

void check_run(const fs::path& base, std::ostream& out, FileSystem& files,
               std::chrono::milliseconds lock_wait) {
  const std::vector<fs::path> host_files = host_files_in(base);
  std::unique_ptr<FileLock> lock;
  if (!take_run_lock(files, base, host_files, false, lock_wait, lock, out)) return;

  out << "What a registration run in '" << path_text(base) << "' would do (nothing is changed):\n";
  for (const auto& leftover : find_leftovers(files, base, host_files)) {
    out << "a run removes '" << path_text(leftover) << "', left by a run that was stopped\n";
  }
  for_each_file(base,
                [&](const FileSteps& file) { check_file(files, file.file, file.steps, out); });
}

}  // namespace orvanta::registration
